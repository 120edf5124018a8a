#pragma once

#include "documents/framework/Document.h"

namespace qimora {

// The widget-free single-row document (srd zcd: an item and an amount; czd: a recharge, djf: a
// points redemption, both of a customer code KH). See Document.h for how a kind gets a document
// and a window.
//
//  - load(): the row of the number; a row whose main value (the kind's mainColumn: XM, JE,
//    BCJF) is empty is a new one with today's date and an empty party. Loading sets no
//    unsaved-changes flag (the window sets it on leaving the amount, item or remark box).
//  - saveChecked(): the party check ("请输入项目名称!" / "请输入姓名!"), the row in one
//    transaction, "保存成功！" (or "保存失败！" with the engine's reason).
//  - remove(): deletes a row that is not approved ("删除成功!"); an approved one is refused
//    ("当前单据已“收款确认”不能删除！"): what it posted stays with it until it is cancelled.
//  - approve() / unapprove(): the check, the row saved, then SH and the kind's statement in one
//    transaction ("审核成功！" / "审核失败！", "取消审核成功！" / "取消审核失败！"); no right is
//    needed. After an approval the recharge and the points redemption are closed (the screen
//    empties).
//  - closingSave(): the closing question's Yes: an empty party shows "请输入项目名称!" and saves
//    nothing; otherwise save().
class SingleRowDocument : public Document {
    Q_OBJECT

public:
    SingleRowDocument(Database &db, const DocumentKind &kind, QObject *parent = nullptr);
    ~SingleRowDocument() override;
    Q_DISABLE_COPY_MOVE(SingleRowDocument)

    Outcome load(const QString &number) override;
    // 新增: the next number, loaded as a new row.
    Outcome newDocument();
    // The party or item check of save, approve and cancel.
    virtual Outcome checks() const;
    Outcome saveChecked() override;
    Outcome remove() override;
    Outcome approve() override;
    Outcome unapprove(const QString &operatorName) override;
    Outcome closingSave();

    // The party code (KH) or item (XM) of the row.
    QString party() const;
    void setParty(const QString &codeOrItem);
    // A customer code typed (czd, djf): the customer as stored, or the plain message
    // "您所输入的编码不存在！" (the code is emptied).
    Outcome enterCustomerCode(const QString &code, DocumentParty *found = nullptr);

private:
    Outcome runApprovalStep(bool approving);
};

}  // namespace qimora

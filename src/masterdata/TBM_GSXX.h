#pragma once

#include "ui/PickList.h"

#include <QWidget>

class QLineEdit;

namespace qimora {

// "公司信息": the single row of bm_gsxx: name, contacts, default supplier and customer (picked
// through "Txzghs" and "Txzkh" with the caller tag "TGSXX"), points rate, background picture and
// backup folder. Closing reloads the main window's picture and company name.
class TBM_GSXX final : public QWidget, public PickReceiver {
    Q_OBJECT

public:
    explicit TBM_GSXX(QWidget *parent = nullptr);
    ~TBM_GSXX() override;
    Q_DISABLE_COPY_MOVE(TBM_GSXX)

    // The picked supplier (list "Txzghs") or customer ("Txzkh") into the default boxes.
    void receivePick(const QString &listName, const QVariantMap &row) override;

    // " 保 存": writes the boxes into the row, "保存成功！    ". Returns whether it was stored.
    bool save();
    // Leaving the code boxes and the points-rate box.
    void checkCustomerCode();
    void checkSupplierCode();
    void checkPointsRate();
    void chooseBackground();
    void chooseBackupFolder();
    void pickSupplier();
    void pickCustomer();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *box(const QString &name, bool readOnly = false);
    void load();
    void checkCode(QLineEdit *code, QLineEdit *name, const QString &sql);

    QLineEdit *m_gsmc, *m_dh, *m_dz, *m_mrGhs, *m_ghsmc, *m_mrKh, *m_khmc, *m_log, *m_bf, *m_xjf;
    bool m_checking = false;
};

}  // namespace qimora

#pragma once

#include "documents/sales/TillSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLineEdit;
class QSpinBox;

namespace qimora {

class Database;

// 收银设置: the settings of this till (TillSettings, Default.ini) with a test print to the
// receipt port. Opened from the sales window's tool bar.
class Tsysz final : public QDialog {
    Q_OBJECT

public:
    explicit Tsysz(Database &db, QWidget *parent = nullptr);
    ~Tsysz() override;
    Q_DISABLE_COPY_MOVE(Tsysz)

    // The settings as the controls hold them; false with the message when they do not fit.
    bool collect(TillSettings *out, QString *why) const;
    // 保存: checks, writes, "保存成功！".
    bool save();
    // 测试打印: a short receipt to the port in the box.
    bool testPrint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSettings(const TillSettings &s);

    Database &m_db;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_drawer = nullptr;
    QCheckBox *m_receipt = nullptr;  // XPDY
    QCheckBox *m_scale = nullptr;
    QLineEdit *m_flags = nullptr;
    QLineEdit *m_lengths = nullptr;
    QComboBox *m_value = nullptr;
    QCheckBox *m_merge = nullptr;
    QCheckBox *m_prefix = nullptr;
    QKeySequenceEdit *m_key = nullptr;
    QComboBox *m_width = nullptr;
    QCheckBox *m_cut = nullptr;
    QCheckBox *m_ask = nullptr;
    QCheckBox *m_big = nullptr;
    QCheckBox *m_held = nullptr;
    QCheckBox *m_offline = nullptr;
    QLineEdit *m_series = nullptr;
    QSpinBox *m_refresh = nullptr;
};

}  // namespace qimora

#pragma once

#include "maintenance/TableTransfer.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace qimora {

// 数据导入导出: every table of gg_xtb to or from one file each in the folder LabeledEdit1, as an
// Excel 97-2003 workbook or as this program's data file (TableTransfer). RadioGroup1 chooses
// 导入添加 / 导入替换 / 导出 (radio buttons RadioGroup1_0 .. _2), RadioGroup2 Excel / Dat
// (RadioGroup2_0, _1). The folder starts with [dc] tlj of Default.ini, else the program
// folder's "Backup", and is written back when the window closes. Created at its first opening;
// closing only hides it.
class TGGDC final : public QDialog {
    Q_OBJECT
public:
    explicit TGGDC(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TGGDC)

    // "开始".
    void transfer();  // SpeedButton1: the import or export chosen

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFolder();

    QLineEdit *m_folder = nullptr;
    QRadioButton *m_append = nullptr;
    QRadioButton *m_replace = nullptr;
    QRadioButton *m_export = nullptr;
    QRadioButton *m_excel = nullptr;
    QRadioButton *m_dat = nullptr;
    QProgressBar *m_progress = nullptr;
};

}  // namespace qimora

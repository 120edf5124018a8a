#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;

namespace qimora {

// 权限设置: edits the rights strings of one employee, chosen by name.
class TGGQX final : public QWidget {
    Q_OBJECT
public:
    explicit TGGQX(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TGGQX)

    QCheckBox *box(const QString &name) const { return m_boxes.value(name); }

private:
    void loadNames();
    void loadEmployee(const QString &name);
    void showChosenEmployee();  // YG_1
    void saveRights();          // SpeedButton2 "保存"

    QComboBox *m_employee = nullptr;
    QHash<QString, QCheckBox *> m_boxes;
};

}  // namespace qimora

#pragma once

#include "maintenance/AccountSetReset.h"

#include <QDialog>

namespace qimora {

// 帐套初始化: empties the business documents (BitBtn3) or all data (BitBtn4) of the account set.
// Before anything is deleted it offers a backup of the account set file and takes it when the
// operator accepts; a backup that fails stops the initialization. Kept alive: closing only hides.
class TCSH final : public QDialog {
    Q_OBJECT
public:
    explicit TCSH(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TCSH)

    // Runs one list as its button does.
    void runList(AccountSetReset::Scope scope);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // False when the operator cancelled or the backup he asked for failed.
    bool offerBackup();
};

}  // namespace qimora

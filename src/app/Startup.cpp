#include "app/Startup.h"

#include "app/AppInfo.h"
#include "app/CommandLine.h"
#include "app/EarlierAccountSet.h"
#include "app/TDM_CS.h"
#include "app/Tform1.h"
#include "app/WindowCatalog.h"
#include "core/InstallSettings.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "data/Session.h"
#include "ui/LookAndFeel.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// The folders of a program folder and the pictures a new one starts with.
void prepareProgramFolder() {
    QDir folder(ProgramFolder::path());
    folder.mkpath(u"data"_s);
    folder.mkpath(u"backup"_s);
    for (const QString &picture : {u"image.jpg"_s, u"log.jpg"_s}) {
        const QString target = folder.filePath(picture);
        const QString source = u":/images/"_s + picture;
        if (!QFile::exists(target) && QFile::exists(source) && QFile::copy(source, target))
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}
}  // namespace

Tform1 *startUp() {
    // 1. The title, and the names the platform knows the program by; the Chinese locale and the
    // focus frame.
    AppInfo::setApplicationNames();
    LookAndFeel::apply();
    Prompt::setAppTitle(AppInfo::title());
    const ProgramFolder::Choice folder =
        ProgramFolder::resolve(CommandLine::parse(QCoreApplication::arguments()).home);
    if (folder.source == ProgramFolder::Source::PerUser &&
        EarlierAccountSet::offer(QCoreApplication::applicationDirPath(), folder.folder) ==
            EarlierAccountSet::Outcome::Failed)
        return nullptr;
    prepareProgramFolder();
    // A new account set, 帐套初始化 and 重设密码 give this password; an empty one would leave the
    // administrator without any.
    if (InstallSettings::initialPassword().isEmpty()) {
        qCWarning(lcQimora) << "the initial password of" << InstallSettings::filePath()
                            << "is empty";
        Prompt::error(
            u"初始密码不能为空！请在 %1 的 [install] 中设置 initialPassword 后重新启动。"_s.arg(
                QDir::toNativeSeparators(InstallSettings::filePath())));
        return nullptr;
    }

    static bool registered = false;
    if (!registered) {
        registered = true;
        // Qt's own texts (file dialogs, edit menus) in the program's language when it is Chinese
        // and Qt's translations (qt6-translations-l10n) are installed; otherwise they stay
        // English.
        const QLocale locale;
        auto *qtTexts = new QTranslator(QCoreApplication::instance());
        if (locale.language() == QLocale::Chinese &&
            qtTexts->load(locale, u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
        else
            delete qtTexts;
        registerDocumentWindows();
        registerMasterdataWindows();
        registerReportWindows();
        registerMaintenanceWindows();
    }

    // 3. The data module (it keeps a session a caller made already).
    if (!Session::exists())
        delete TDM_CS::instance();  // a module left from a session that ended
    if (!TDM_CS::instance())
        new TDM_CS(QCoreApplication::instance());

    // 4. The main window, whose creation signs the operator in.
    auto *form = new Tform1(Tform1::SignInMode::Dialog);
    if (!form->signedIn()) {
        delete form;
        return nullptr;
    }
    // 5. The windows kept alive, hidden.
    form->createLongLivedWindows();
    return form;
}

}  // namespace qimora

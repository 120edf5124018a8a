/*
 * Turns the arguments of main() into an action, the folder given with --home and a text to print;
 * printing and exiting are left to the caller. fromMain decodes the raw arguments, and parse runs
 * them through a parser that also knows Qt's own options, so those are not reported as unknown.
 * The checks run in a fixed order: parser errors, help, version, stray arguments, empty --home.
 * The first that applies decides the action; when none does, it stays Run.
 */
#include "app/CommandLine.h"

#include "app/AppInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

namespace {
// The options QGuiApplication and QApplication take out of the command line themselves.
const char *const qtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
    "display",     "geometry",           "title",         "name",       "qmljsdebugger",
};
// These take no value. The list a name stands in decides what happens to the argument after it: an
// option with a value consumes it, while after a flag it counts as a positional argument, which
// parse rejects.
const char *const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
}  // namespace

QStringList CommandLine::fromMain(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine CommandLine::parse(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's options are usually written with one dash. In the parser's default mode -style would be
    // read as the bundled letters s, t, y, l and e; here it is the long option, and -home works
    // like --home.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(AppInfo::title() + u" "_s + AppInfo::version());
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"显示本帮助并退出。"_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"显示版本号并退出。"_s);
    const QCommandLineOption home(
        u"home"_s,
        u"程序文件夹（设置、帐套、打印格式和备份所在的文件夹）。缺省为环境变量 QIMORA_HOME，"
        u"否则为已有 Default.ini 或 data 文件夹的程序所在文件夹，否则为 ~/.local/share/qimora/。"_s,
        u"DIR"_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(home);
    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption qt(QString::fromLatin1(name), QString(), u"value"_s);
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption qt(QString::fromLatin1(name));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }

    CommandLine result;
    const QString program =
        arguments.isEmpty() ? AppInfo::applicationName() : QFileInfo(arguments[0]).fileName();
    // The parser expects a program name as the first element, so an empty list is replaced by one.
    // That list cannot fail to parse, which is why arguments.last() below is reached only with a
    // non-empty list.
    if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments)) {
        QStringList unknown;
        // The parser gives the names without dashes: x is shown as -x and foo as --foo, even if
        // foo was typed with one dash.
        for (const QString &name : parser.unknownOptionNames())
            unknown << (name.size() == 1 ? u"-"_s : u"--"_s) + name;
        QString why = parser.errorText();
        if (!unknown.isEmpty())
            why = u"不认识的选项：%1"_s.arg(unknown.join(u' '));
        else if (arguments.last() == u"--home"_s || arguments.last() == u"-home"_s)
            why = u"%1 后面缺少文件夹"_s.arg(arguments.last());
        result.action = Action::Error;
        result.text = u"%1: %2\n请用 %1 --help 查看可用的选项。\n"_s.arg(program, why);
        return result;
    }
    // Help wins over version and over stray arguments, but not over a parser error: --help with an
    // unknown option ends as Error.
    if (parser.isSet(help)) {
        result.action = Action::Help;
        QString text = parser.helpText();
        // The usage line names the program as it was started, not as Qt would guess it.
        const qsizetype end = text.indexOf(u' ', text.indexOf(u':') + 2);
        // In "Usage: /opt/qimora [options]" the colon is at 5, so the search starts at 7, the
        // start of the path, and finds the space before [options]. A text that does not begin with
        // "Usage: " is left unchanged.
        if (text.startsWith(u"Usage: "_s) && end > 0)
            text = u"Usage: "_s + program + text.mid(end);
        result.text = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::Version;
        result.text = AppInfo::applicationName() + u' ' + AppInfo::versionNumber() + u'\n';
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Error;
        result.text = u"%1: 不认识的参数：%2\n请用 %1 --help 查看可用的选项。\n"_s.arg(
            program, parser.positionalArguments().join(u' '));
        return result;
    }
    result.home = parser.value(home);
    // An explicitly empty value, as in --home=, passes the parser. Without this check it would
    // look the same as an option that was not given, since home is empty in both cases.
    if (parser.isSet(home) && result.home.isEmpty()) {
        result.action = Action::Error;
        result.text =
            u"%1: --home 后面缺少文件夹\n请用 %1 --help 查看可用的选项。\n"_s.arg(program);
    }
    return result;
}

}  // namespace qimora

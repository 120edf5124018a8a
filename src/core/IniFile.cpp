/*
 * Holds the file as a list of sections with their lines, where a line is either a key with its
 * value or raw text kept for writing back. Loading replaces that list, the setters change it in
 * memory only, and saving builds the whole text from it again. Lookups go through findSection()
 * and take the first line whose key matches, so the first of several equal sections or keys wins.
 */
#include "core/IniFile.h"

#include "core/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace qimora {

IniFile::IniFile(const QString &path) {
    load(path);
}

bool IniFile::load(const QString &path, QString *error) {
    m_path = path;
    m_sections.clear();
    // Lines before any header need a section to land in, and last() below needs a non-empty list.
    // The section is there even when the file is missing or cannot be opened.
    m_sections.append(Section{});
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are taken for GBK. The whole text is decoded again from the
    // bytes, since the first pass has already put replacement characters into it.
    if (utf8.hasError())
        text = Gbk::decode(bytes);

    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // A final newline makes split() return an empty last element; keeping it would add a blank
        // line at each load and save.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = raw.indexOf(u'=');
        // The first '=' separates, so "a=b=c" gives the key a and the value b=c. A line that
        // starts with '=' has no key and stays raw text.
        if (eq > 0 && !trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        m_sections.last().lines.append(line);
    }
    return true;
}

bool IniFile::save(QString *error) const {
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString &path, QString *error) const {
    QString text;
    for (const Section &s : m_sections) {
        // Only the first section goes without a header; a later one read from "[]" keeps its
        // brackets, which is why the address is compared.
        if (!s.name.isEmpty() || &s != &m_sections.first())
            text += u"["_s + s.name + u"]\n"_s;
        // Key lines are rebuilt, so blanks around '=' are not kept; other lines go out as they
        // were read.
        for (const Line &l : s.lines)
            text += (l.key.isEmpty() ? l.raw : l.key + u'=' + l.value) + u'\n';
    }
    // Settings name databases and keep remembered passwords: readable by their owner only, from
    // the moment the file is written.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(path);
    // A step that fails before commit() leaves the existing file untouched, because QSaveFile
    // writes to a temporary one until then.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

IniFile::Section *IniFile::findSection(const QString &name) {
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 &&
            !(s.name.isEmpty() && !name.isEmpty()))
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const {
    // The cast holds only as long as the other overload changes nothing.
    return const_cast<IniFile *>(this)->findSection(name);
}

bool IniFile::contains(const QString &section, const QString &key) const {
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const {
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return l.value;
    return fallback;
}

bool IniFile::flag(const QString &section, const QString &key, bool fallback) const {
    if (!contains(section, key))
        return fallback;
    return value(section, key) == u"T";
}

int IniFile::intValue(const QString &section, const QString &key, int fallback) const {
    bool ok = false;
    // A missing key gives an empty text, which toInt() refuses just as it does "12a", so both end
    // in the fallback.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    // A default-constructed object has no sections; this keeps the rule that the unnamed one comes
    // first.
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        // Taken after the append, which may move the list's elements.
        s = &m_sections.last();
    }
    for (Line &l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    // Keep trailing blank lines of the section after the new key.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value, {}});
}

void IniFile::setFlag(const QString &section, const QString &key, bool on) {
    setValue(section, key, on ? u"T"_s : u"F"_s);
}

void IniFile::remove(const QString &section, const QString &key) {
    // Removes each line with this key, so that no later duplicate comes to light in value().
    if (Section *s = findSection(section))
        s->lines.removeIf([&](const Line &l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
}

}  // namespace qimora

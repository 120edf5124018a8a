#pragma once

#include <QList>
#include <QString>

namespace qimora {

// A settings file of sections in brackets and key=value lines, as Default.ini is. Section and key
// names match without regard to case; order and unknown lines are kept when the file is written.
// The file is written as UTF-8 through a temporary file, so a crash never leaves half a file; a
// file from an earlier installation in GBK is still read.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    // Reads the file. A missing file is an empty, valid settings file. Returns false (with the
    // reason) only when the file exists but cannot be read.
    bool load(const QString &path, QString *error = nullptr);
    bool save(QString *error = nullptr) const;
    bool saveAs(const QString &path, QString *error = nullptr) const;

    QString path() const { return m_path; }
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // "T" is true, anything else false; a missing key gives the fallback.
    bool flag(const QString &section, const QString &key, bool fallback) const;
    int intValue(const QString &section, const QString &key, int fallback) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    void setFlag(const QString &section, const QString &key, bool on);
    void remove(const QString &section, const QString &key);

private:
    struct Line {
        QString key;  // empty for comments and blank lines
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QList<Section> m_sections;  // the first section has an empty name: lines before any header
};

}  // namespace qimora

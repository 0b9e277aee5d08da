/*
 * Finds the language files in the program folder and in share/velmora beside its parent, reading
 * each one's locale and own name, then picks the start file. That is the saved setting when there
 * is one, else the best match for the system locale among the files found.
 */
#include "mainwindow/language_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <filesystem>

#include "app_settings.h"
#include "engine/utf8_path.h"

namespace {

QString LanguageOf(const QString& localeName) {
    // "zh_CN" gives "zh"; a name without '_', such as "EN", gives "en" whole.
    return localeName.section(QLatin1Char('_'), 0, 0).toLower();
}

}  // namespace

QList<LanguageFile> AvailableLanguages() {
    const std::filesystem::path program = ProgramFolder();
    const std::filesystem::path folders[] = {
        program / kLanguagesFolderName,
        program.parent_path() / "share" / "velmora" / kLanguagesFolderName};
    QList<LanguageFile> languages;
    // Folders are scanned program folder first, so a name found there hides the same name in
    // share.
    QSet<QString> seen;
    for (const std::filesystem::path& folder : folders) {
        const QDir dir(QString::fromStdString(Utf8FromPath(folder)));
        for (const QString& file :
             dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable, QDir::Name)) {
            if (seen.contains(file)) continue;
            seen.insert(file);
            const std::filesystem::path path = LanguageFilePath(file);
            LanguageFile language{
                file, QString::fromStdString(ReadProfileString(path, lang::kLocale)),
                QString::fromStdString(ReadProfileString(path, lang::kLanguageName))};
            // A file naming no language shows by its base name: "de.ini" becomes "de".
            if (language.name.isEmpty()) language.name = QFileInfo(file).completeBaseName();
            languages << language;
        }
    }
    // Plain QString comparison by code units, not by the user's locale.
    std::sort(languages.begin(), languages.end(),
              [](const LanguageFile& a, const LanguageFile& b) { return a.name < b.name; });
    return languages;
}

QString LanguageFileFor(const QLocale& locale, const QList<LanguageFile>& languages) {
    const QString wanted = locale.name();
    for (const LanguageFile& language : languages)
        if (language.locale.compare(wanted, Qt::CaseInsensitive) == 0) return language.file;
    for (const LanguageFile& language : languages)
        if (LanguageOf(language.locale) == LanguageOf(wanted)) return language.file;
    // Reached only when no file shares even the language, as for "fr_FR" with only "en" and
    // "zh_CN" files.
    for (const LanguageFile& language : languages)
        if (LanguageOf(language.locale) == QLatin1String("en")) return language.file;
    return languages.isEmpty() ? QString() : languages.first().file;
}

QString StartLanguageFile() {
    const QString chosen = ReadSetting(kLanguageFile);
    // Returned as saved, without looking for it among the available files.
    if (!chosen.isEmpty()) return chosen;
    return LanguageFileFor(QLocale::system(), AvailableLanguages());
}

#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The language files the window can use, and which one a first start takes.

struct LanguageFile {
    QString file;    // name in languages/, as LANGUAGE/file of the settings holds it
    QString locale;  // APPLICATION/locale: "en", "zh_CN"
    QString name;    // APPLICATION/language, the language's own name: "English", "简体中文"
};

// The language files beside the program and, for an installed program, in
// its share folder; each name once, in the order of their own names.
QList<LanguageFile> AvailableLanguages();

// The file for `locale` among `languages`: the one of the same locale
// ("zh_CN"), else one of the same language ("zh_TW" takes "zh_CN"), else
// English, else the first. Empty when there is none.
QString LanguageFileFor(const QLocale& locale, const QList<LanguageFile>& languages);

// The language file the window starts with: LANGUAGE/file of the settings,
// or, when no setting names one, the one for the system's locale.
QString StartLanguageFile();

// The window in each shipped language: every text, the pictures with words
// and Qt's own dialogs follow the language file.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "controls/check_list_ctrl.h"
#include "controls/control_button.h"
#include "frontend_core/failure_text.h"
#include "frontend_core/reason_words.h"
#include "interface_texts.h"
#include "mainwindow/language_choice.h"
#include "resources/pictures.h"
#include "tarnwick_dlg.h"
#include "window_fixture.h"

using windowtest::MessageCapture;
using windowtest::TempProgramFolder;

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

namespace {

// Scans UTF-16 code units and returns true at the first one in the half-open range from 0x2E80 up
// to but not including 0xFF00; an empty text, or one like "Save to" whose units are all below
// 0x80, returns false.
bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() < 0xFF00) return true;
    return false;
}

// Every text the window shows or tells a screen reader, with where it was.
QStringList VisibleTexts(CTarnwickDlg& dlg) {
    // The title comes first. The loop then adds, for each descendant widget, its tooltip and
    // accessible name, and for labels and buttons their text. Each entry starts with the object
    // name, so a failing check shows which widget it came from.
    QStringList texts{QStringLiteral("title: ") + dlg.windowTitle()};
    for (QWidget* widget : dlg.findChildren<QWidget*>()) {
        const QString name = widget->objectName() + QStringLiteral(": ");
        texts << name + widget->toolTip() << name + widget->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << name + label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << name + button->text();
    }
    // Column titles live in the tree's header item rather than in a widget, so they are read
    // separately, hidden columns included.
    QTreeWidgetItem* header = dlg.FileList().headerItem();
    for (int column = 0; column < header->columnCount(); ++column)
        texts << QStringLiteral("column: ") + header->text(column);
    return texts;
}

// Callers pass object names of buttons the window creates. The normal-state pixmap is turned into
// a QImage so that two pictures compare pixel by pixel.
QImage PictureOf(CTarnwickDlg& dlg, const char* button) {
    return dlg.findChild<CControlButton*>(button)->NormalPicture().toImage();
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    // A program folder with the shipped language file `name` chosen.
    static void UseShipped(const TempProgramFolder& folder, const char* name) {
        // The shipped file is copied from the build's languages folder into the temporary program
        // folder, and the settings name it, so the window under test reads exactly the shipped
        // text.
        QFile shipped(QStringLiteral(VELMORA_BIN_DIR "/languages/") + QLatin1String(name));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        folder.WriteLanguage(name, shipped.readAll().toStdString());
        folder.WriteSettings(std::string("[LANGUAGE]\nfile=") + name + "\n");
    }

private slots:
    // Runs after every test function, so an engine made by one test cannot carry over into the
    // next.
    void cleanup() { g_pEngine.reset(); }

    // With the shipped English file, no visible or spoken text may contain a unit from
    // HasChinese's range, and two sample texts must match their English wording exactly.
    void englishShowsNoChinese() {
        TempProgramFolder folder;
        UseShipped(folder, "english.ini");
        MessageCapture messages;
        CTarnwickDlg dlg;
        for (const QString& text : VisibleTexts(dlg)) QVERIFY2(!HasChinese(text), qPrintable(text));
        QCOMPARE(dlg.findChild<QLabel*>("outputFolderLabel")->text(), QStringLiteral("Save to"));
        QCOMPARE(InterfaceText(lang::kJobNothingChecked),
                 QStringLiteral("Please check the files to process first."));
    }

    // The pictures with words are the English drawings in English and the
    // Chinese ones in Chinese; the others are the same in both.
    void picturesFollowTheLanguage() {
        // Index i of each array holds the picture of buttons[i].
        QImage english[3], chinese[3];
        const char* buttons[3] = {"addButton", "browseButton", "deleteButton"};
        // Each array decays to a pointer inside the pair, so writes through images land in english
        // or chinese.
        for (auto [name, images] : {std::pair{"english.ini", english}, {"chinese.ini", chinese}}) {
            // Each language gets its own folder and window, built fresh on every pass.
            TempProgramFolder folder;
            UseShipped(folder, name);
            MessageCapture messages;
            CTarnwickDlg dlg;
            for (int i = 0; i < 3; ++i) images[i] = PictureOf(dlg, buttons[i]);
        }
        // The add and browse buttons carry words, so their drawings must differ between languages;
        // the delete button's drawing must be identical in both.
        QVERIFY(english[0] != chinese[0]);
        QVERIFY(english[1] != chinese[1]);
        QCOMPARE(english[2], chinese[2]);
        // Switching the picture language before LoadPicture makes the reference the Chinese
        // drawing, so the Chinese window's add button is checked against it directly.
        SetPictureLanguage(PictureLanguage::kChinese);
        QCOMPARE(chinese[0], LoadPicture(picture::kAddFiles).toImage());
    }

    // Qt's own buttons and dialogs speak the window's language.
    void qtDialogsFollowTheLanguage() {
        // Without Qt's zh_CN translation file, translate would return the untranslated source text
        // and the Chinese case could not pass, so the test is skipped instead of failing.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_zh_CN.qm")))
            QSKIP("Qt's translations are not installed");
        // Chinese runs before English, so the English check also shows that a window started later
        // does not keep answering in Chinese; the expected words are UTF-8 literals read with
        // fromUtf8.
        for (auto [name, cancel] : {std::pair{"chinese.ini", "取消"}, {"english.ini", "Cancel"}}) {
            TempProgramFolder folder;
            UseShipped(folder, name);
            MessageCapture messages;
            CTarnwickDlg dlg;
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                     QString::fromUtf8(cancel));
        }
    }

    // A language file from before the newer keys shows the window's original
    // Chinese texts where it has none.
    void olderFilesKeepTheDesignedTexts() {
        TempProgramFolder folder;
        folder.WriteStandardFiles();
        MessageCapture messages;
        CTarnwickDlg dlg;
        // The label and the job message are expected in Chinese, as the file holds no words of its
        // own for them.
        QCOMPARE(dlg.findChild<QLabel*>("outputFolderLabel")->text(), QStringLiteral("输出目录"));
        QCOMPARE(InterfaceText(lang::kJobNothingChecked), QStringLiteral("请先选中文件!"));
        // In the comma expression SetPictureLanguage runs first and the loaded image is the value;
        // the window's picture was taken when it was built, before this call.
        QCOMPARE(PictureOf(dlg, "addButton"), (SetPictureLanguage(PictureLanguage::kChinese),
                                               LoadPicture(picture::kAddFiles).toImage()));
    }

    // Why a file is refused is worded in the window's language: the
    // Chinese window names no reason in English.
    void reasonsFollowTheLanguage() {
        TempProgramFolder folder;
        UseShipped(folder, "chinese.ini");
        MessageCapture messages;
        CTarnwickDlg dlg;
        // The window is shown and exposed so the drop arrives as it would on screen.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // One file is empty and the other has a video extension but holds plain words, so each
        // draws a different refusal reason.
        const std::filesystem::path empty = folder.path() / "empty.mp4";
        const std::filesystem::path text = folder.path() / "notes.mkv";
        TempProgramFolder::WriteFile(empty, "");
        TempProgramFolder::WriteFile(text, "just some words, not a video");
        DropOn(dlg, {windowtest::Q(empty), windowtest::Q(text)});
        // Processes events until the capture holds one message or the time limit runs out; both
        // reasons are then expected in that single message.
        QTRY_COMPARE(messages.texts.size(), 1);
        const QString message = messages.texts.first();
        QVERIFY2(message.contains(QStringLiteral("文件是空的")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("不是视频文件")), qPrintable(message));
        // Neither English wording may appear, so any reason left untranslated fails the test.
        for (const QString& english :
             {QStringLiteral("the file is empty"), QStringLiteral("not a video file")})
            QVERIFY2(!message.contains(english), qPrintable(message));
    }

    // Every reason has its words in every shipped language, and the words
    // keep the places the English text has.
    void everyReasonInEveryShippedLanguage() {
        // Reads the shipped files directly, with no window, so every reason is checked even if no
        // test triggers it.
        for (const char* name : {"english.ini", "chinese.ini"}) {
            const std::filesystem::path file =
                std::filesystem::path(VELMORA_BIN_DIR) / "languages" / name;
            for (const velmora::ReasonWord& word : velmora::reason::kAll) {
                // An empty default means a missing key reads as empty and fails the next check,
                // which names the key.
                const std::string text =
                    ReadProfileString(file, ProfileKey{velmora::kReasonSection, word.key, ""});
                QVERIFY2(!text.empty(), word.key.data());
                // Each placeholder must be present exactly when the English text has it. An
                // English text with %1 whose translation lacks it compares true with false and
                // fails; an extra %2 fails the same way.
                for (const char* place : {"%1", "%2"}) {
                    QCOMPARE(text.find(place) != std::string::npos,
                             word.english.find(place) != std::string_view::npos);
                }
            }
        }
    }

    // A first start takes the language of the system's locale; a language
    // chosen once is kept whatever the locale.
    void firstStartTakesTheSystemLanguage() {
        // Each entry gives the file, the locale it serves and the name shown in the menu; this
        // list is passed to LanguageFileFor in place of the folder's files.
        const QList<LanguageFile> shipped = {{"chinese.ini", "zh_CN", "简体中文"},
                                             {"english.ini", "en", "English"}};
        const struct {
            const char* locale;
            const char* file;
        } cases[] = {{"zh_CN", "chinese.ini"},
                     {"zh_TW", "chinese.ini"},
                     {"en_GB", "english.ini"},
                     {"de_DE", "english.ini"},
                     {"C", "english.ini"}};
        // Worked through: zh_CN and zh_TW both map to the Chinese file, while en_GB, de_DE and the
        // C locale all map to the English one, so a locale with no file of its own falls back to
        // English.
        for (const auto& c : cases)
            QCOMPARE(LanguageFileFor(QLocale(QLatin1String(c.locale)), shipped),
                     QLatin1String(c.file));

        TempProgramFolder folder;
        UseShipped(folder, "chinese.ini");
        UseShipped(folder, "english.ini");
        // The settings hold only a DIR section, so no language has been chosen and this start
        // counts as a first one.
        folder.WriteSettings("[DIR]\nopen=1\n");
        MessageCapture messages;
        {
            // This window is destroyed at the end of the block, before the settings are rewritten.
            CTarnwickDlg dlg;
            // The expected file is computed from the machine's own locale, so the check holds on
            // any system.
            QCOMPARE(LanguageFileName(), LanguageFileFor(QLocale::system(), AvailableLanguages()));
        }
        // Once a language is written to the settings, a new window uses it whatever the locale.
        folder.WriteSettings("[LANGUAGE]\nfile=chinese.ini\n");
        CTarnwickDlg dlg;
        QCOMPARE(LanguageFileName(), QStringLiteral("chinese.ini"));
        QCOMPARE(dlg.findChild<QLabel*>("outputFolderLabel")->text(), QStringLiteral("输出目录"));
    }

    // A right click on the window's background opens its menu; choosing a
    // language there shows every text in it at once and keeps it for the
    // next start.
    void languageMenuSwitchesAtOnce() {
        TempProgramFolder folder;
        UseShipped(folder, "chinese.ini");
        UseShipped(folder, "english.ini");
        MessageCapture messages;
        CTarnwickDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QStringList offered;
        // The zero-delay timer runs only when events are next processed, which the test expects to
        // happen while the menu opened by the click is up. It records the top-level actions and
        // those of the language submenu, then closes the menu. If no popup is active, nothing is
        // recorded and the comparison below fails.
        QTimer::singleShot(0, &dlg, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) offered << action->text();
            if (QMenu* languages = menu->findChild<QMenu*>("languageMenu"))
                for (QAction* action : languages->actions()) offered << action->text();
            menu->close();
        });
        // Four pixels in from the bottom-right corner, a point meant to lie on the window's
        // background rather than on a control.
        const QPoint background(dlg.width() - 4, dlg.height() - 4);
        QContextMenuEvent click(QContextMenuEvent::Mouse, background, dlg.mapToGlobal(background));
        QApplication::sendEvent(&dlg, &click);
        // The language submenu first, then (after a separator) the window's
        // settings.
        QCOMPARE(offered, (QStringList{"Language", "", "Restore the list at the next start",
                                       "English", "简体中文"}));

        // A separate menu built by the same method and owned here lets the test trigger an action
        // with no popup on screen.
        const std::unique_ptr<QMenu> menu = dlg.MakeWindowMenu();
        QMenu* languages = menu->findChild<QMenu*>("languageMenu");
        QVERIFY(languages);
        // Each language action carries its file name as data; only the Chinese one is triggered.
        for (QAction* action : languages->actions())
            if (action->data().toString() == QLatin1String("chinese.ini")) action->trigger();

        // The label, the status column title and a failure text built afterwards must all change
        // without a restart.
        QCOMPARE(dlg.findChild<QLabel*>("outputFolderLabel")->text(), QStringLiteral("输出目录"));
        QCOMPARE(dlg.FileList().headerItem()->text(CTarnwickDlg::kColStatus),
                 QStringLiteral("状态"));
        // AVERROR(ENOSPC) is FFmpeg's negated error code for a full disk, and AV_NOPTS_VALUE
        // passes no time position.
        QCOMPARE(QString::fromStdString(FailureText(AVERROR(ENOSPC), AV_NOPTS_VALUE, "a.mp4")),
                 QStringLiteral("磁盘已满"));
        // The choice is written to the settings, so the next start keeps it.
        QVERIFY(folder.ReadSettings().find("file=chinese.ini") != std::string::npos);
    }

private:
    // Sends a drag-enter and then a drop at the same point, half the width across and a third of
    // the height down, carrying one local-file URL per path. The events and the mime data live on
    // the stack, and sendEvent delivers each one before it returns.
    static void DropOn(CTarnwickDlg& dlg, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        // A drop comes after the drag has entered the window.
        const QPoint at(dlg.width() / 2, dlg.height() / 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &drop);
    }
};

// qExec runs every private slot in order and returns the number of failed tests, which main adds
// up.
int RunLanguageTest(int argc, char** argv) {
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"

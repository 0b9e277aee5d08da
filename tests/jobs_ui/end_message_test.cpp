// Messages that fit and come in their turn: a stop question left open until
// the job ends closes by itself before anything of the end shows; a message
// naming 150 refused files fits the screen with its list in a scrollable
// details area; the window asks for the user's attention at the end of a
// job it shows while in the background.

#include <QGuiApplication>
#include <QScreen>

#include "attention.h"
#include "interface_texts.h"
#include "job_fixture.h"

using jobtest::JobWindow;
using windowtest::Q;

namespace fs = std::filesystem;

class EndMessageTest : public QObject {
    Q_OBJECT

private slots:
    // Esc asks "Stop removing the sound?"; the user leaves the question up
    // and the job ends meanwhile. The question is withdrawn first: no
    // message, no folder while it is up, and a late yes stops nothing. Then
    // the success message and the folder come.
    void theStopQuestionGoesWhenTheJobEndsFirst() {
        JobWindow job("[DIR]\nopen=1\n");
        job.Add({jobtest::Mp4()});
        bool withdrawn = false;
        qsizetype messagesWhileAsked = -1, openedWhileAsked = -1;
        job.messages.answer = true;  // the late answer: yes
        job.messages.whileAsking = [&](QWidget*) {
            [&] { QTRY_VERIFY_WITH_TIMEOUT(IsQuestionWithdrawn(), 60000); }();
            withdrawn = IsQuestionWithdrawn();
            messagesWhileAsked = job.messages.texts.size();
            openedWhileAsked = job.desktop.urls.size();
        };
        QVERIFY(
            job.Start([&](CAVConvertDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }));
        QVERIFY(withdrawn);
        QCOMPARE(messagesWhileAsked, 0);
        QCOMPARE(openedWhileAsked, 0);
        QCOMPARE(job.messages.questions, QStringList{InterfaceText(lang::kStopJobQuestion)});
        QVERIFY(!g_pEngine->m_bStop);
        QCOMPARE(job.messages.texts, QStringList{jobtest::kJobSucceeded});
        QCOMPARE(job.desktop.urls, QList<QUrl>{QUrl::fromLocalFile(Q(job.output.path()))});
        QCOMPARE(job.Column(CTarnwickDlg::kColStatus), QStringList{jobtest::kDone});
        jobtest::VerifySilentCopy(jobtest::Mp4(), job.output / "ju_a.mp4");
    }

    // 150 files that are not videos, dropped at once: one message names
    // them all. The box shows its first lines and keeps the whole list in
    // its details; it stays within the screen.
    void aMessageNaming150RefusedFilesFitsTheScreen() {
        JobWindow job;
        QStringList dropped;
        for (int i = 0; i < 150; ++i) {
            const fs::path file = job.scratch / ("not a video " + std::to_string(i) + ".mp4");
            windowtest::TempProgramFolder::WriteFile(file, "just text, no pictures\n");
            dropped << Q(file);
        }
        job.Window().OnDropFiles(dropped);
        QCOMPARE(job.List().RowCount(), 0);
        QCOMPARE(job.messages.texts.size(), 1);
        const QString text = job.messages.texts[0];
        for (int i : {0, 75, 149})
            QVERIFY(text.contains(QStringLiteral("not a video %1.mp4").arg(i)));

        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(&job.Window(), {text, QString(), QMessageBox::Warning, {}});
        box->adjustSize();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(box->sizeHint().height() <= std::min(screen.height(), 600),
                 qPrintable(QString::number(box->sizeHint().height())));
        QVERIFY(box->text().split(QLatin1Char('\n')).size() < 15);
        QVERIFY(box->detailedText().contains(QStringLiteral("not a video 149.mp4")));
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    // A message in two parts keeps its short text in view and its list in
    // the details; the help button is a button of the box, nothing more.
    void aDetailedMessageKeepsItsListInTheDetails() {
        QStringList files;
        for (int i = 0; i < 150; ++i) files << QStringLiteral("    <b>clip %1</b>.mp4").arg(i);
        const DetailedMessage message{QStringLiteral("A file failed\n\n148 of 150 files"),
                                      QStringLiteral("Done:\n") + files.join(QLatin1Char('\n')),
                                      QMessageBox::Warning, QStringLiteral("How to use")};
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, message);
        QCOMPARE(box->text(), message.text);
        QCOMPARE(box->detailedText(), message.details);
        QVERIFY(box->sizeHint().height() <= 600);
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::HelpRole) buttons << button->text();
        QCOMPARE(buttons, QStringList{QStringLiteral("How to use")});
    }

    // The end of a job while the window is not the active one marks it for
    // the user's attention, once.
    void aJobEndingInTheBackgroundAsksForAttention() {
        JobWindow job;
        job.Add({jobtest::Mp4()});
        QList<QWidget*> marked;
        const AttentionHook previous = SetAttentionHook([&](QWidget* w) { marked << w; });
        QVERIFY(!job.Window().isActiveWindow());
        QVERIFY(job.Start());
        SetAttentionHook(previous);
        QCOMPARE(marked, QList<QWidget*>{&job.Window()});
        QCOMPARE(job.messages.texts, QStringList{jobtest::kJobSucceeded});
    }
};

QTEST_MAIN(EndMessageTest)
#include "end_message_test.moc"

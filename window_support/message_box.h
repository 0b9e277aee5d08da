#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// Every message of the main window and of the jobs goes through here: a box
// with an OK button only, titled with the application name (which Qt takes
// from the executable's file name), modal to `parent`.
//
// Tests install a hook that receives the text instead of showing a box, so no
// test ever waits for a person to press OK.
void ShowMessageBox(QWidget* parent, const QString& text,
                    QMessageBox::Icon icon = QMessageBox::Warning);

using MessageBoxHook =
    std::function<void(QWidget* parent, const QString& text, QMessageBox::Icon icon)>;

// Replaces how messages are shown; an empty hook restores the real box.
// Returns the hook that was installed before.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A message in two parts: a short text, and the long part (a list of files,
// say) in a scrollable details area the user opens. `extraButton`, when not
// empty, is a second button beside OK (a help address, say), which the
// caller acts on: nothing happens unless the user presses it.
struct DetailedMessage {
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString extraButton;
};

// Shows `message`; true when the user pressed its extra button. Without a
// hook of its own but with a message-box hook, that hook gets the text and
// the details together.
bool ShowDetailedMessage(QWidget* parent, const DetailedMessage& message);

using DetailedMessageHook = std::function<bool(QWidget* parent, const DetailedMessage& message)>;
DetailedMessageHook SetDetailedMessageHook(DetailedMessageHook hook);

// The box either function shows, made but not shown. A text too long for a
// screen keeps its first lines, and the whole of it goes to the details.
// Texts are plain: a file name is never read as markup.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const DetailedMessage& message);

// Asks a question with Yes and No buttons (No the default); true for Yes.
// Tests answer through their own hook.
bool AskYesNo(QWidget* parent, const QString& text);

using QuestionHook = std::function<bool(QWidget* parent, const QString& text)>;
QuestionHook SetQuestionHook(QuestionHook hook);

// Takes back a question AskYesNo() is asking over `parent`: what it asked
// about has ended meanwhile. Its box closes, and AskYesNo() returns false
// whatever the answer. Does nothing when no such question is open.
void WithdrawQuestion(const QWidget* parent);

// True while the innermost open question has been withdrawn: for a test's
// question hook that keeps its question open until then.
bool IsQuestionWithdrawn();

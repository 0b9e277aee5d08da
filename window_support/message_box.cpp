/*
 * Routes each message box and yes-or-no question either through a hook set by tests or through a
 * real QMessageBox. Each hook lives in a function-local static and is swapped with std::exchange,
 * so installing one returns the previous one. A detailed message falls back to the plain message
 * hook, with its text and details joined. Open questions form a chain through Innermost(), linked
 * across the stack frames of nested AskYesNo calls. That chain lets WithdrawQuestion close a box
 * from inside its event loop and makes AskYesNo answer false.
 */
#include "message_box.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <utility>

namespace {

// A message longer than this shows its first lines and keeps the rest in
// its details: 150 refused files would otherwise make a box taller than any
// screen, with its OK button out of reach.
constexpr int kMostLinesShown = 12;
constexpr int kLinesKeptOfALongText = 8;

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

DetailedMessageHook& DetailedHook() {
    static DetailedMessageHook hook;
    return hook;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const DetailedMessage& message) {
    QString text = message.text;
    QString details = message.details;
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > kMostLinesShown) {
        text = lines.mid(0, kLinesKeptOfALongText).join(QLatin1Char('\n')) + QStringLiteral("\n…");
        details =
            details.isEmpty() ? message.text : message.text + QStringLiteral("\n\n") + details;
    }
    auto box = std::make_unique<QMessageBox>(message.icon, QCoreApplication::applicationName(),
                                             text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) box->setDetailedText(details);
    if (!message.extraButton.isEmpty()) box->addButton(message.extraButton, QMessageBox::HelpRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    if (const MessageBoxHook& hook = Hook()) {
        hook(parent, text, icon);
        return;
    }
    // Empty details and no extra button, so the box shows OK alone.
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, {text, QString(), icon, {}});
    box->exec();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

bool ShowDetailedMessage(QWidget* parent, const DetailedMessage& message) {
    if (const DetailedMessageHook& hook = DetailedHook()) return hook(parent, message);
    // With only a plain hook, the extra button is reported as not pressed, since that hook cannot
    // press one.
    if (const MessageBoxHook& hook = Hook()) {
        hook(parent,
             message.details.isEmpty() ? message.text
                                       : message.text + QStringLiteral("\n\n") + message.details,
             message.icon);
        return false;
    }
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, message);
    box->exec();
    // clickedButton is null when the box closed without a button; only the button with the help
    // role, the extra one, yields true.
    const QAbstractButton* pressed = box->clickedButton();
    return pressed != nullptr &&
           box->buttonRole(const_cast<QAbstractButton*>(pressed)) == QMessageBox::HelpRole;
}

DetailedMessageHook SetDetailedMessageHook(DetailedMessageHook hook) {
    return std::exchange(DetailedHook(), std::move(hook));
}

namespace {

QuestionHook& Question() {
    static QuestionHook hook;
    return hook;
}

// The questions being asked, innermost first: each lives on the stack of
// its AskYesNo() call.
struct OpenQuestion {
    const QWidget* parent = nullptr;
    QPointer<QMessageBox> box;
    // Set by WithdrawQuestion; makes AskYesNo return false even after Yes.
    bool withdrawn = false;
    OpenQuestion* outer = nullptr;
};

OpenQuestion*& Innermost() {
    static OpenQuestion* innermost = nullptr;
    return innermost;
}

// Makes `question` the innermost open one for as long as it lives.
class QuestionScope {
public:
    explicit QuestionScope(OpenQuestion& question) : m_question(question) {
        question.outer = Innermost();
        Innermost() = &question;
    }
    // Scopes end in reverse order of creation, which nested AskYesNo calls on one stack ensure.
    ~QuestionScope() { Innermost() = m_question.outer; }
    QuestionScope(const QuestionScope&) = delete;
    QuestionScope& operator=(const QuestionScope&) = delete;

private:
    OpenQuestion& m_question;
};

}  // namespace

bool AskYesNo(QWidget* parent, const QString& text) {
    OpenQuestion question;
    question.parent = parent;
    const QuestionScope scope(question);
    bool yes = false;
    if (const QuestionHook& hook = Question()) {
        yes = hook(parent, text);
    } else {
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        // The QPointer clears itself when this stack box is destroyed, so WithdrawQuestion never
        // reaches a dead box.
        question.box = &box;
        yes = box.exec() == QMessageBox::Yes;
    }
    return yes && !question.withdrawn;
}

QuestionHook SetQuestionHook(QuestionHook hook) {
    return std::exchange(Question(), std::move(hook));
}

void WithdrawQuestion(const QWidget* parent) {
    // Walks every open question, innermost outward, and withdraws each one over this parent not
    // already withdrawn; done(No) ends that box's exec.
    for (OpenQuestion* question = Innermost(); question != nullptr; question = question->outer) {
        if (question->parent != parent || question->withdrawn) continue;
        question->withdrawn = true;
        if (question->box) question->box->done(QMessageBox::No);
    }
}

bool IsQuestionWithdrawn() { return Innermost() != nullptr && Innermost()->withdrawn; }

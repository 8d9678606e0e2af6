// The program's message and confirmation boxes, shown or recorded in one place.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;
class QWidget;

// Every message and confirmation box of the program goes through here, so the
// boxes look alike and tests can answer them without a nested event loop.
class MessageBox final {
public:
    MessageBox() = delete;

    // A plain box: the text, OK, the application title as caption.
    static void Information(QWidget* parent, const QString& text);
    // A question: Yes (default) and No; Escape and closing the box mean No.
    static bool Confirm(QWidget* parent, const QString& question);

    // The boxes as they would be shown, not yet shown.
    static std::unique_ptr<QMessageBox> BuildInformation(QWidget* parent, const QString& text);
    static std::unique_ptr<QMessageBox> BuildConfirmation(QWidget* parent, const QString& question);
    // Whether a confirmation box that has been answered or closed was answered Yes.
    static bool AnsweredYes(const QMessageBox& box);

    // Test seam. While recording, no box is shown: every text is kept in order,
    // and a confirmation takes the next queued answer, No when none is queued.
    static void StartRecording();
    static void StopRecording();
    static void SetNextAnswer(bool yes);
    static QStringList RecordedTexts();
    static QString LastText();
    static void ClearRecorded();

    // Records for as long as it lives.
    class Recording final {
    public:
        Recording() { StartRecording(); }
        ~Recording() { StopRecording(); }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
    };
};

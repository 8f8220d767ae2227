#pragma once
// For window tests that drive real message boxes: answers the next box that opens by clicking
// the button with the given caption (Escape when the caption is empty) and keeps its texts.

#include <QObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    // Answers every box that opens from now on, in turn, with the next caption of `buttons`
    // (the last one repeats).
    explicit BoxAnswerer(QStringList buttons = {QStringLiteral("确定")});
    ~BoxAnswerer() override;

    QStringList Texts() const { return texts_; }
    QStringList Captions() const { return captions_; }

private:
    void Poll();

    QStringList buttons_;
    QStringList texts_;
    QStringList captions_;
    int timer_ = 0;

protected:
    void timerEvent(QTimerEvent* event) override;
};

}  // namespace TestSupport

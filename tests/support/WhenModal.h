#pragma once
// Runs `inside` in the next modal window other than `below` (and, when given, one that `wanted`
// takes) once it is up, while the test sits in that window's exec(); closes the window if
// `inside` left it open, so that the test never hangs there. Waiting ends with the object.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget*)> inside, QWidget* below = nullptr,
                       std::function<bool(QWidget*)> wanted = {})
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, inside, below, wanted] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == below || !w->isVisible() || (wanted && !wanted(w)))
                return;
            FTimer.stop();
            FCame = true;
            inside(w);
            if (w->isVisible())
                w->close();
        });
        FTimer.start();
    }
    bool came() const { return FCame; }

private:
    QTimer FTimer;
    bool FCame = false;
};

// The interface through which a parental gate tells its opener how it was answered. Main thread.
#pragma once

// The opener of a gate learns the answer through this interface. It is never deleted through it.
class CaptchaDelegate {
public:
    // The right number was tapped.
    virtual void onRightAnswer() = 0;
    // A wrong number was tapped; nothing by default.
    virtual void onWrongAnswer() {}

protected:
    ~CaptchaDelegate() = default;
};

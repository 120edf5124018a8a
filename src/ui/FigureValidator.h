#pragma once

#include <QRegularExpression>
#include <QValidator>

namespace qimora {

// A box for a figure: takes what FigureText::parse reads. Full-width digits, signs, commas and
// "。" (a Chinese input method in its full-width mode) become ASCII as they are typed; decimals
// (when not negative) limits the digits after the point; figures of 10^12 and more are refused.
class FigureValidator final : public QValidator {
public:
    explicit FigureValidator(QObject *parent, int decimals = -1);
    State validate(QString &input, int &pos) const override;

private:
    QRegularExpression m_typing;
};

}  // namespace qimora

#pragma once

#include <QByteArray>
#include <QString>

namespace qimora {

// Code page 936 (GBK), the encoding of receipt printers, old settings files and the short-spelling
// tables. Characters GBK cannot encode are left out of encode() (encodable() tells them apart).
namespace Gbk {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
bool encodable(char32_t c);
// Width of a text in GBK bytes: a Chinese character counts two.
int width(const QString &text);
}  // namespace Gbk

}  // namespace qimora

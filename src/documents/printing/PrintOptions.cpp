#include "documents/printing/PrintOptions.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

using namespace Qt::Literals::StringLiterals;

namespace qimora {

PrintOptions PrintOptions::read() {
    const IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    PrintOptions o;
    o.noPreview = ini.flag(u"xsd"_s, u"yl"_s, true);
    o.printOnApprove = ini.flag(u"xsd"_s, u"skdy"_s, true);
    o.receipt = ini.flag(u"xsd"_s, u"gdxp"_s, true);
    return o;
}

void PrintOptions::write(bool withReceipt) const {
    // Read again just before writing, so keys other windows wrote meanwhile are kept.
    IniFile ini(ProgramFolder::file(u"Default.ini"_s));
    ini.setFlag(u"xsd"_s, u"yl"_s, noPreview);
    ini.setFlag(u"xsd"_s, u"skdy"_s, printOnApprove);
    if (withReceipt)
        ini.setFlag(u"xsd"_s, u"gdxp"_s, receipt);
    ini.save();
}

}  // namespace qimora

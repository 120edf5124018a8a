#pragma once

namespace qimora {

// The print check boxes of the line document windows, kept in Default.ini section "xsd" as "T" or
// "F" (default "T"). Every document window reads them when it is created and writes them when it
// closes, so a change on one window reaches the others when they are next opened.
struct PrintOptions {
    bool noPreview = true;       // yl: CheckBox1 "不预览直接打印"
    bool printOnApprove = true;  // skdy: CheckBox2 "收款确认后打印"
    bool receipt = true;         // gdxp: CheckBox_XP "使用小票打印格式" (sales only)

    // Reads the three keys from Default.ini of the program folder.
    static PrintOptions read();
    // Writes yl and skdy, and gdxp too when withReceipt (the sales window).
    void write(bool withReceipt = false) const;
};

}  // namespace qimora

// Shortening a file name so that names alike still differ.
#include <gtest/gtest.h>

#include "app/kit/elided_name.h"

using dustora::app::elided_name;

namespace {

// A width counted in characters as stored, each one wide.
auto within(qsizetype width) {
    return [width](const QString& text) { return text.size() <= width; };
}

}  // namespace

TEST(ElidedName, TheExtensionStaysAndTheStemLosesItsMiddle) {
    struct Case {
        QString name;
        qsizetype width;
        QString shown;
    };
    const Case cases[] = {
        {"أغنية الصباح 07.mp3", 40, "أغنية الصباح 07.mp3"},  // room for it whole
        {"أغنية الصباح 07.mp3", 12, "أغن…ح 07.mp3"},
        {"أغنية الصباح 08.mp3", 12, "أغن…ح 08.mp3"},  // told apart from the one above
        {"setup-برنامج-1.2.3.exe", 16, "setup…-1.2.3.exe"},
        {"تقرير نهائي", 7, "تقر…ائي"},                 // no extension: the middle of it
        {"archive.tar.backup-old", 10, "arch…p-old"},  // too long to be an extension
        {".bashrc_history", 7, ".ba…ory"},             // a leading dot is no extension
        {"photo.jpeg", 7, "…o.jpeg"},                  // one kept: the end of the stem
        {"photo.jpeg", 6, "ph…to"},
        {"photograph.jpeg", 5, "ph…ph"},  // no room for the extension
        {"abc.jpeg", 1, ""},              // no room for a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(elided_name(c.name, within(c.width)), c.shown) << c.name.toStdString();
}

TEST(ElidedName, ACutFallsOnlyBetweenWholeCharacters) {
    // A base letter with its combining mark is one character to a reader,
    // as is a pair of surrogates.
    const QString marked = QString("ab") + QChar(0x0301) + "cdefgh.txt";
    for (qsizetype width = 1; width < marked.size(); ++width) {
        const QString shown = elided_name(marked, within(width));
        EXPECT_LE(shown.size(), width);
        const qsizetype at = shown.indexOf(QChar(0x2026));
        if (at > 0) {
            EXPECT_NE(shown[at - 1], QChar('b')) << "the mark stays with its letter";
        }
    }
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB6\xF0\x9F\x8E\xB7.ogg");
    const QString shown = elided_name(emoji, within(9));
    EXPECT_EQ(shown, QString::fromUtf8("\xF0\x9F\x8E\xB5\xE2\x80\xA6\xF0\x9F\x8E\xB7.ogg"));
}

// Character references as HTML reads them: a table of cases, and the same
// texts and many random ones read by the browser engine that shows the
// pages, as the text of an anchor and as the value of its href.

#include "monitor/charrefs.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using monitor::ReferenceContext;

struct Case {
    const char* text;
    QString inText;       // as the text of the page
    QString inAttribute;  // as an attribute's value; empty for the same
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"&amp;&lt;&gt;&quot;&apos;&nbsp;", "&<>\"'\u00a0", ""},
        {"&AMP;&Amp;&eacute;&Eacute;", "&&Amp;\u00e9\u00c9", ""},     // names are case-exact
        {"&fjlig;&NotNestedGreaterGreater;", "fj\u2aa2\u0338", ""},  // two characters each
        {"&CounterClockwiseContourIntegral;", "\u2233", ""},          // the longest name
        {"&CounterClockwiseContourIntegralX;", "&CounterClockwiseContourIntegralX;", ""},
        {"&#39;&#039;&#x27;&#X27;&#x0000027;", "'''''", ""},
        {"&#x1F600;&#128512;", "\U0001F600\U0001F600", ""},
        {"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;", "\ufffd\ufffd\ufffd\ufffd\ufffd", ""},
        {"&#x80;&#146;&#x9F;&#x81;", "\u20ac\u2019\u0178\u0081", ""},  // as Windows-1252 bytes
        {"&amp;amp;&&amp;&#38;#38;", "&amp;&&&#38;", ""},                 // decoded once, left to right
        // Numbers need no ";", nor do the legacy names, the longest first.
        {"&amp &#39 &#x27 &eacute", "& ' ' \u00e9", ""},
        {"&#65x &#x41g &#12a;", "Ax Ag \fa;", ""},
        {"&copy2024 &amp no-semi", "\u00a92024 & no-semi", "&copy2024 & no-semi"},
        {"?a=1&copy=2&amp=3&ampx&amp;y&amp", "?a=1\u00a9=2&=3&x&y&", "?a=1&copy=2&amp=3&ampx&y&"},
        {"&notit; &notin; &not", "\u00acit; \u2209 \u00ac", "&notit; \u2209 \u00ac"},
        {"&timesbx &timesb; &sup2x &sup; &supe", "\u00d7bx \u22a0 \u00b2x \u2283 &supe",
         "&timesbx \u22a0 &sup2x \u2283 &supe"},
        {"&ltb &lt= &lt. &LT", "<b <= <. <", "&ltb &lt= <. <"},
        // No reference at all.
        {"& ; &; &#; &#x; &#X; &#xg; &bogus; &1; AT&T;", "& ; &; &#; &#x; &#X; &#xg; &bogus; &1; AT&T;", ""},
        {"a&", "a&", ""},
        {"&&&lt", "&&<", ""},
        {"no references", "no references", ""},
    };
    return cases;
}

QString Decoded(const QString& text, ReferenceContext context) {
    return monitor::DecodedCharacterReferences(text, context);
}

TEST(CharacterReferences, DecodeAsHtmlDoes) {
    for (const Case& c : Cases()) {
        const QString text = QString::fromUtf8(c.text);
        const QString inAttribute = c.inAttribute.isEmpty() ? c.inText : c.inAttribute;
        EXPECT_EQ(Decoded(text, ReferenceContext::Text), c.inText) << c.text;
        EXPECT_EQ(Decoded(text, ReferenceContext::Attribute), inAttribute) << c.text;
        // Nothing to decode leaves the output alone and says so.
        QString out = "untouched";
        EXPECT_EQ(monitor::DecodeCharacterReferences(text, out, ReferenceContext::Text), c.inText != text) << c.text;
        EXPECT_EQ(out, c.inText != text ? c.inText : QString("untouched")) << c.text;
    }
}

// Texts made of the pieces references are made of, and of what stands
// around them in real pages. None holds a quote or "<", so each can stand
// both as an anchor's text and as its href.
QStringList RandomTexts(int count) {
    static const char* const kPieces[] = {
        "&",   "&",      "&",     "#",    "x",      "X",   ";",     ";",      "=",    "amp",  "AMP",   "copy",
        "not", "in",     "it",    "lt",   "gt",     "65",  "1F600", "39",     "0",    "a",    "Z",     "9",
        " ",   "sup",    "2",     "times", "b",     "bar", "nbsp",  "quot",   "&#",   "&#x",  "frac12", "fjlig",
        "80",  "146",    "'",     "eacute", "Eacute", "?", "/",     "-",      "D800", "110000", "aelig", "AElig"};
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> piece(0, int(std::size(kPieces)) - 1);
    std::uniform_int_distribution<int> length(1, 12);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString t;
        for (int k = length(rng); k > 0; --k) t += QLatin1StringView(kPieces[piece(rng)]);
        texts.append(t);
    }
    return texts;
}

// What the engine makes of each text: [its text as an anchor's content,
// its value as the anchor's href], read from a page made of them.
QList<std::pair<QString, QString>> EngineReadings(const QStringList& texts) {
    QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
    for (const QString& t : texts) html += "<a href=\"" + t + "\">" + t + "</a>\n";
    html += "</body></html>";

    QWebEngineProfile profile;  // off the record: nothing of it is kept
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    page.setHtml(html, QUrl("http://refs.test/"));
    if (!QTest::qWaitFor([&] { return loaded; }, 30000)) return {};

    QVariantList rows;
    bool answered = false;
    page.runJavaScript(
        "Array.from(document.getElementsByTagName('a')).map(a => [a.textContent, a.getAttribute('href')])",
        QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            rows = v.toList();
            answered = true;
        });
    if (!QTest::qWaitFor([&] { return answered; }, 30000)) return {};
    QList<std::pair<QString, QString>> readings;
    for (const QVariant& row : rows) {
        const QVariantList pair = row.toList();
        readings.append({pair.value(0).toString(), pair.value(1).toString()});
    }
    return readings;
}

TEST(CharacterReferences, TheEngineThatShowsThePagesReadsThemAlike) {
    QStringList texts;
    for (const Case& c : Cases()) texts.append(QString::fromUtf8(c.text));
    texts += RandomTexts(600);
    const QList<std::pair<QString, QString>> readings = EngineReadings(texts);
    ASSERT_EQ(readings.size(), texts.size()) << "the engine did not read the page";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(Decoded(texts[i], ReferenceContext::Text), readings[i].first) << "text: " << texts[i].toStdString();
        EXPECT_EQ(Decoded(texts[i], ReferenceContext::Attribute), readings[i].second)
            << "href: " << texts[i].toStdString();
    }
}

}  // namespace

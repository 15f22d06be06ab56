/*
 * Matches text against the typed search patterns, both in C++ and as an SQL function in SQLite.
 * compile turns a pattern into a token list, folding each pattern character once and keeping
 * character sets apart in sets_. matchesutf8 then walks UTF-8 text against the tokens, decoding
 * and folding one character at a time and going back only to the most recent "*". The SQL function
 * compiles the bound pattern on first use and keeps it as SQLite auxiliary data for later rows.
 */
#include "core/storage/patternmatch.h"

#include <QChar>
#include <QList>

#include <sqlite3.h>

#include <algorithm>

namespace keldo {

namespace {

char32_t fold(char32_t c)
{
    // ASCII is folded by hand, "A" to "a"; other characters use Unicode case folding, so both
    // sides of every comparison are folded the same way.
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

bool isdigitchar(char32_t c)
{
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    // Any Unicode decimal digit counts for "#", not only 0 to 9.
    return QChar::isDigit(c);
}

// One character of UTF-8 text; a broken sequence reads as U+FFFD and moves on by what it used.
char32_t decode(const unsigned char *&s, const unsigned char *end)
{
    const unsigned lead = *s++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    // Example: C3 A9 gives 0x03 from the lead and 0x29 from the follower, and (0x03 << 6) | 0x29 =
    // 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        // A stray continuation byte, or a lead of F8 and up, yields U+FFFD after consuming one
        // byte.
        return 0xFFFD;
    }
    for (; extra > 0 && s < end && (*s & 0xC0) == 0x80; --extra)
        c = (c << 6) | (*s++ & 0x3F);
    // A sequence cut short by the end of the text or by a byte that is not a continuation yields
    // U+FFFD; the bytes it did use stay consumed, and the offending byte is left for the next
    // call.
    return extra > 0 ? 0xFFFD : c;
}

std::vector<char32_t> codepoints(std::string_view utf8)
{
    std::vector<char32_t> out;
    // Every character takes at least one byte, so the byte count bounds the number of characters.
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = s + utf8.size();
    while (s < end)
        out.push_back(decode(s, end));
    return out;
}

void typedlikefunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL: a field without a value never matches
    auto text = [](sqlite3_value *value) {
        const auto *chars = reinterpret_cast<const char *>(sqlite3_value_text(value));
        // The text is fetched before its length, the order SQLite asks for, so the byte count is
        // that of the UTF-8 form.
        return chars ? std::string_view(chars, static_cast<std::size_t>(sqlite3_value_bytes(value)))
                     : std::string_view();
    };
    // The pattern is a bound value, the same on every row: SQLite keeps it compiled for the statement.
    auto *pattern = static_cast<TypedPattern *>(sqlite3_get_auxdata(context, 1));
    // SQLite may drop the auxiliary data between rows; a null pointer then means compiling again.
    const bool compiled = pattern == nullptr;
    if (compiled)
        pattern = new TypedPattern(TypedPattern::fromutf8(text(argv[1])));
    // The result is set before the pattern is handed to SQLite, because sqlite3_set_auxdata may
    // run the deleter at once, and the pattern must not be used after that.
    sqlite3_result_int(context, pattern->matchesutf8(text(argv[0])) ? 1 : 0);
    if (compiled)
        sqlite3_set_auxdata(context, 1, pattern, [](void *p) { delete static_cast<TypedPattern *>(p); });
}

} // namespace

TypedPattern::TypedPattern(QStringView pattern)
{
    const QList<uint> ucs4 = pattern.toUcs4();
    compile(std::vector<char32_t>(ucs4.cbegin(), ucs4.cend()));
}

TypedPattern TypedPattern::fromutf8(std::string_view pattern)
{
    TypedPattern compiled;
    compiled.compile(codepoints(pattern));
    return compiled;
}

void TypedPattern::compile(const std::vector<char32_t> &pattern)
{
    const std::size_t n = pattern.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = pattern[i];
        if (c == U'*') {
            // A run of "*" collapses into one Any token: "a**b" compiles as "a*b".
            if (tokens_.empty() || tokens_.back().kind != Kind::Any)
                tokens_.push_back({Kind::Any});
            continue;
        }
        if (c == U'?' || c == U'#') {
            tokens_.push_back({c == U'?' ? Kind::One : Kind::Digit});
            continue;
        }
        // Only a "[" with a "]" later in the pattern starts a set; the first "]" after it closes
        // the set, so "]" cannot be a member.
        const auto close = c == U'[' ? std::find(pattern.begin() + i + 1, pattern.end(), U']') : pattern.end();
        if (close == pattern.end()) { // also an unclosed "["
            tokens_.push_back({Kind::Char, fold(c)});
            continue;
        }
        std::size_t k = i + 1;
        const std::size_t end = close - pattern.begin();
        const bool negated = k < end && pattern[k] == U'!';
        if (negated)
            ++k;
        Ranges ranges;
        for (; k < end; ++k) {
            char32_t low = fold(pattern[k]);
            char32_t high = low;
            // A "-" between two characters makes a range; a "-" at the end of the set stands for
            // itself, as in "[a-]".
            if (k + 2 < end && pattern[k + 1] == U'-') {
                high = fold(pattern[k + 2]);
                k += 2;
            }
            // Bounds are folded and then ordered, so "[Z-A]" means the same as "[a-z]".
            ranges.emplace_back(std::min(low, high), std::max(low, high));
        }
        i = end;
        if (ranges.empty() && !negated)
            continue; // "[]" stands for no character at all
        // "[!]", unlike "[]", keeps an empty NotSet, which accepts any one character.
        sets_.push_back(std::move(ranges));
        tokens_.push_back({negated ? Kind::NotSet : Kind::Set, 0, sets_.size() - 1});
    }
    // Every token but Any consumes exactly one character: "a*[bc]?" gives 3.
    minlength_ = std::count_if(tokens_.begin(), tokens_.end(), [](const Token &t) { return t.kind != Kind::Any; });
}

bool TypedPattern::accepts(std::size_t token, char32_t folded) const
{
    const Token &t = tokens_[token];
    switch (t.kind) {
    case Kind::Any:
        // Any tokens are handled by the matcher itself and never reach here.
        return false;
    case Kind::One:
        return true;
    case Kind::Digit:
        return isdigitchar(folded);
    case Kind::Char:
        return t.c == folded;
    case Kind::Set:
    case Kind::NotSet: {
        const Ranges &ranges = sets_[t.set];
        const bool in = std::any_of(ranges.begin(), ranges.end(),
                                    [folded](const auto &r) { return folded >= r.first && folded <= r.second; });
        // Set needs the character inside a range; NotSet needs it outside every range.
        return in == (t.kind == Kind::Set);
    }
    }
    return false;
}

const unsigned char *TypedPattern::skipto(std::size_t token, const unsigned char *t, const unsigned char *end) const
{
    // After a "*", the run can only end where the next character could match: for an ASCII
    // character, skip the bytes that are neither it in either case nor the start of a non-ASCII
    // character (which may fold to it). The same shortcut SQLite's own LIKE takes.
    const Token &next = tokens_[token];
    if (next.kind != Kind::Char || next.c >= 0x80)
        return t;
    const auto lower = static_cast<unsigned char>(next.c);
    // next.c is already folded, so for a letter it is lower case: "k" makes the loop stop at the
    // bytes 'k' and 'K'.
    const auto upper = static_cast<unsigned char>(next.c >= U'a' && next.c <= U'z' ? next.c - 32 : next.c);
    while (t < end && *t != lower && *t != upper && *t < 0x80)
        ++t;
    return t;
}

bool TypedPattern::matchesutf8(std::string_view utf8) const
{
    const auto *t = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = t + utf8.size();
    // Each character takes at least one byte.
    if (utf8.size() < minlength_)
        return false;
    const std::size_t n = tokens_.size();
    std::size_t p = 0;
    // Where the last "*" was and where its run of text currently ends: on a mismatch the run grows by
    // one character and the tokens after the "*" are tried again from there.
    std::size_t afterstar = n + 1;
    const unsigned char *starrun = nullptr;
    for (;;) {
        if (p < n && tokens_[p].kind == Kind::Any) {
            // A "*" as the last token takes the rest of the text, whatever it is.
            if (++p == n)
                return true;
            afterstar = p;
            starrun = t = skipto(p, t, end);
            continue;
        }
        // At the end of the text only a finished pattern matches; a longer star run cannot help
        // when no text is left to give it.
        if (t == end)
            return p == n;
        if (p < n) {
            const unsigned char *next = t;
            if (accepts(p, fold(decode(next, end)))) {
                ++p;
                t = next;
                continue;
            }
        }
        // Example: "*ab" against "aab": "a" matches the first character, and "b" fails against the
        // second "a", so the run grows to one character and "a" and "b" then match the last two.
        if (afterstar > n)
            return false;
        // decode moves starrun on by one whole character, however many bytes it takes.
        decode(starrun, end);
        starrun = t = skipto(afterstar, starrun, end);
        p = afterstar;
    }
}

bool TypedPattern::matches(QStringView text) const
{
    // Converting to UTF-8 lets both entry points share one matcher.
    const QByteArray utf8 = text.toUtf8();
    return matchesutf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

bool installtypedlike(sqlite3 *connection)
{
    // A null connection gives false without calling SQLite; the flags declare that the result
    // depends only on the two arguments.
    return connection
           && sqlite3_create_function_v2(connection, typedlikename, 2,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                         typedlikefunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

QString matchclause(const QString &field)
{
    QString quoted = field;
    // Double quotes inside the name are doubled, so a field named a"b becomes typedlike("a""b",
    // ?).
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("%1(\"%2\", ?)").arg(QLatin1String(typedlikename), quoted);
}

QString containing(const QString &typed)
{
    // The typed text is not escaped, so its own "*", "?", "#" and "[" keep their meaning.
    return u'*' + typed + u'*';
}

QString beginning(const QString &typed)
{
    return typed + u'*';
}

} // namespace keldo

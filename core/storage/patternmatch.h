#pragma once

// The pattern language of the search boxes: in typed text "*" is any run of characters (also none),
// "?" one character, "#" one digit, "[abc]" and "[a-z]" one character of a list, "[!abc]" one
// character not in it; every other character, "%" and "_" included, stands for itself, and so does a
// "[" that is never closed. Letter case is ignored for every letter, not only ASCII ones.
//
// Every database connection has it as the SQL function typedlike(value, pattern): 1 when the value
// matches, NULL when either is NULL (so a field without a value never matches). The pattern is
// compiled once per statement, not once per row. Searches bind the typed text as the pattern:
//     matchclause("last") -> typedlike("last", ?)   with the value containing(typed).

#include <QString>
#include <QStringView>

#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace keldo {

class TypedPattern {
public:
    explicit TypedPattern(QStringView pattern);
    static TypedPattern fromutf8(std::string_view pattern);

    bool matches(QStringView text) const;
    bool matchesutf8(std::string_view text) const;

private:
    TypedPattern() = default;
    void compile(const std::vector<char32_t> &pattern);
    bool accepts(std::size_t token, char32_t folded) const;
    const unsigned char *skipto(std::size_t token, const unsigned char *t, const unsigned char *end) const;

    enum class Kind : unsigned char { Any, One, Digit, Char, Set, NotSet };
    struct Token {
        Kind kind;
        char32_t c = 0;      // Char: the folded character
        std::size_t set = 0; // Set, NotSet: index into sets_
    };
    using Ranges = std::vector<std::pair<char32_t, char32_t>>; // folded, inclusive

    std::vector<Token> tokens_;
    std::vector<Ranges> sets_;
    std::size_t minlength_ = 0; // characters the text needs at least
};

// The SQL function's name, and its registration on a connection (done by Database::open).
inline constexpr const char *typedlikename = "typedlike";
bool installtypedlike(sqlite3 *connection);

// "typedlike(<field>, ?)", the field name quoted.
QString matchclause(const QString &field);
// The pattern that finds the typed text anywhere in a value, and at its start.
QString containing(const QString &typed);
QString beginning(const QString &typed);

} // namespace keldo

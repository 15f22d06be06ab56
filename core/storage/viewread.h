#pragma once

#include <QString>

namespace keldo {

class Database;
class StoredRows;

// What a record window's view holds as its grid shows it: the view read whole, read in part (the
// records read before the read stopped, and why it stopped), or not read (why). Print List and the
// label, letter and envelope windows take a window's list only when its view was read whole.
class ViewRead {
public:
    // A list nobody has read holds no records, which is the whole of it.
    ViewRead() = default;

    static ViewRead whole() { return ViewRead(); }
    static ViewRead part(int read, const QString &reason) { return ViewRead(State::part, read, reason); }
    static ViewRead unread(const QString &reason) { return ViewRead(State::unread, 0, reason); }
    // A window loaded for a view its caller puts in at once (a record opened by id, a search's result),
    // until that view is shown or the window goes again.
    static ViewRead pending() { return ViewRead(State::pending, 0, QString()); }
    // The read that gave these rows: whole when it reached the view's end, else in part, or not read
    // when not a row came.
    static ViewRead of(const StoredRows &rows, const QString &reason);

    bool iswhole() const { return state_ == State::whole; }
    // Whole or in part: the grid shows the view's records, or the first of them.
    bool wasread() const { return state_ == State::whole || state_ == State::part; }
    bool ispending() const { return state_ == State::pending; }

    // What a box says of a view not read whole: the file and SQLite's reason, and for a read in part how
    // many records could be read (readfailure, partialreadfailure). what names the records ("the sales").
    QString failure(const Database &db, const QString &what) const;

private:
    enum class State { whole, part, unread, pending };
    ViewRead(State state, int read, const QString &reason) : state_(state), read_(read), reason_(reason) {}

    State state_ = State::whole;
    int read_ = 0;
    QString reason_;
};

} // namespace keldo

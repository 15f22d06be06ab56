#pragma once

#include "core/storage/database.h"

#include <QString>

namespace keldo {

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
    // The list holds other records than the view the grid shows: New's record alone.
    static ViewRead otherrecords() { return ViewRead(State::otherrecords, 0, QString()); }
    // The read that gave these rows: whole when it reached the view's end, else in part, or not read
    // when not a row came.
    static ViewRead of(const StoredRows &rows, const QString &reason);
    // The same for a list opened without rows: whole tells whether the read reached the view's end.
    static ViewRead of(const RecordList &list, bool whole, const QString &reason);

    bool iswhole() const { return state_ == State::whole; }
    // Whole or in part: the grid shows the view's records, or the first of them.
    bool wasread() const { return state_ == State::whole || state_ == State::part; }
    bool ispending() const { return state_ == State::pending; }
    bool isotherrecords() const { return state_ == State::otherrecords; }

    // What a box says of a view read in part or not read: the file and SQLite's reason, and for a read in
    // part how many records could be read (readfailure, partialreadfailure). what names the records ("the
    // sales"). Only a read that stopped or failed has a reason to give: a pending window or a list of other
    // records is read again before anything is said of it, so neither ever reaches a box.
    QString failure(const Database &db, const QString &what) const;

private:
    enum class State { whole, part, unread, pending, otherrecords };
    ViewRead(State state, int read, const QString &reason) : state_(state), read_(read), reason_(reason) {}

    State state_ = State::whole;
    int read_ = 0;
    QString reason_;
};

// A record window's current list together with what it holds of the view the window's grid shows. The
// two are replaced only together, so no step can change the list and leave an earlier read's state
// behind it. Its cursor moves and its records are read as a RecordList's; only the setters replace it.
class ShownList : private RecordList {
public:
    ShownList() = default;
    ShownList(const ShownList &) = delete;
    ShownList &operator=(const ShownList &) = delete;

    const RecordList &list() const { return *this; }
    const ViewRead &read() const { return read_; }

    using RecordList::bof;
    using RecordList::count;
    using RecordList::database;
    using RecordList::eof;
    using RecordList::findkey;
    using RecordList::isopen;
    using RecordList::key;
    using RecordList::keyat;
    using RecordList::keyfield;
    using RecordList::keys;
    using RecordList::movefirst;
    using RecordList::movelast;
    using RecordList::movenext;
    using RecordList::moveprevious;
    using RecordList::moveto;
    using RecordList::position;
    using RecordList::record;
    using RecordList::refresh;
    using RecordList::value;
    using RecordList::view;

    // The view the grid shows, read into list: whole or in part (read says which).
    void setread(RecordList &&list, const ViewRead &read);
    // Reads the view into the list, as RecordList::open takes it: true when read whole. A read that
    // stopped part way replaces the list with what it read; one that read nothing changes nothing.
    bool open(const Database &db, const View &view, QString *error = nullptr, StoredRows *rows = nullptr,
              const QStringList &columns = {});
    // The grid's view could not be read: the list still holds an earlier read, which no printout takes.
    void setunread(const QString &reason) { read_ = ViewRead::unread(reason); }
    void setpending() { read_ = ViewRead::pending(); }
    // Other records than the grid's view (New's record alone), while the grid stands for the view.
    void setotherrecords(RecordList &&list);
    void clear();

private:
    ViewRead read_;
};

} // namespace keldo

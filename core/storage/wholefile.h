#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace keldo {

// A file replaced whole or not at all. What is written goes to a new file beside it; every write is
// checked to the last byte (a full disk or a size limit cuts a write short without an error), and
// commit() flushes it to the disk, closes it and only then puts it in the file's place. Until then,
// and after any failure, the old file is as it was and the new one is removed. A link is followed:
// the file it points to is replaced and the link stays. A file that may not be written (read-only) is
// not replaced.
class WholeFile : public QIODevice {
public:
    explicit WholeFile(const QString &path);
    ~WholeFile() override;
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Creates the new file; false, with the system's reason, when it cannot be.
    bool begin(QString *reason);
    // Puts what was written in the file's place; false, with the system's reason for the first step
    // that failed (a write, the flush, the close or the rename), when it is not all there.
    bool commit(QString *reason);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    void discard();

    QString path_;    // the file replaced
    QString newpath_; // the new file until it takes its place
    int fd_ = -1;
    int failure_ = 0; // errno of the first write that failed
};

// Writes bytes as the whole content of the file at path, as WholeFile does.
bool writewholefile(const QString &path, const QByteArray &bytes, QString *reason);

// Writes all of the bytes at offset into an open file, in place; false, with the system's reason, when
// any of them could not be written.
bool writeallat(int fd, qint64 offset, const char *data, qint64 len, QString *reason);

} // namespace keldo

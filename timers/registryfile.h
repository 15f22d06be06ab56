#pragma once

// A registry of classes kept in a text file of the program folder: keys named by backslash paths, each
// holding named text values ("@" is the key's default value). The file keeps the order it was read in and
// new keys go at its end, so adding entries and removing them again gives back the same bytes.
//
//   [CLSID\{...}\InprocServer32]
//   @="/path/to/library"
//   ThreadingModel="Apartment"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>

namespace keldo::com {

class RegistryFile {
public:
    struct Value {
        QString name;
        QString data;
    };
    struct Key {
        QString path;
        QList<Value> values;
    };

    // Reads the file; a missing file is an empty registry. False (with a reason) when it cannot be read.
    bool load(const QString &file, QString *error = nullptr)
    {
        keys.clear();
        QFile f(file);
        if (!f.exists())
            return true;
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        int number = 0;
        for (QString line : lines) {
            ++number;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                keys.append({line.mid(1, line.size() - 2), {}});
                continue;
            }
            Value v;
            if (keys.isEmpty() || !parsevalue(line, &v)) {
                if (error)
                    *error = QStringLiteral("line %1 is not a registry entry").arg(number);
                keys.clear();
                return false;
            }
            keys.last().values.append(v);
        }
        return true;
    }

    // Writes the file in one step; an empty registry removes it.
    bool save(const QString &file, QString *error = nullptr) const
    {
        if (keys.isEmpty()) {
            if (QFile::exists(file) && !QFile::remove(file)) {
                if (error)
                    *error = QStringLiteral("cannot remove %1").arg(file);
                return false;
            }
            return true;
        }
        QString text;
        for (const Key &k : keys) {
            text += QLatin1Char('[') + k.path + QStringLiteral("]\n");
            for (const Value &v : k.values)
                text += (v.name == QLatin1String("@") ? v.name : quote(v.name)) + QLatin1Char('=') + quote(v.data)
                        + QLatin1Char('\n');
            text += QLatin1Char('\n');
        }
        // A write cut short (a full disk) returns less without an error: only all of it counts.
        const QByteArray bytes = text.toUtf8();
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            if (error)
                *error = f.errorString();
            return false;
        }
        return true;
    }

    bool haskey(const QString &path) const
    {
        if (indexOf(path) >= 0)
            return true;
        const QString prefix = path + QLatin1Char('\\');
        for (const Key &k : keys)
            if (k.path.startsWith(prefix, Qt::CaseInsensitive))
                return true;
        return false;
    }

    // A value of a key; "@" is the default value. Null when absent.
    QString value(const QString &path, const QString &name = QStringLiteral("@")) const
    {
        const int k = indexOf(path);
        if (k < 0)
            return QString();
        for (const Value &v : keys[k].values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return v.data.isNull() ? QString(QLatin1String("")) : v.data;
        return QString();
    }

    void createkey(const QString &path)
    {
        if (indexOf(path) < 0)
            keys.append({path, {}});
    }

    void setvalue(const QString &path, const QString &name, const QString &data)
    {
        createkey(path);
        Key &k = keys[indexOf(path)];
        for (Value &v : k.values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
                v.data = data;
                return;
            }
        k.values.append({name, data});
    }

    void removevalue(const QString &path, const QString &name)
    {
        const int k = indexOf(path);
        if (k < 0)
            return;
        QList<Value> &values = keys[k].values;
        for (int i = 0; i < values.size(); ++i)
            if (values[i].name.compare(name, Qt::CaseInsensitive) == 0)
                values.removeAt(i--);
    }

    // Removes a key when nothing is left in it: no value and no key below it.
    void removekeyifempty(const QString &path)
    {
        const int k = indexOf(path);
        if (k < 0 || !keys[k].values.isEmpty())
            return;
        const QString prefix = path + QLatin1Char('\\');
        for (const Key &other : keys)
            if (other.path.startsWith(prefix, Qt::CaseInsensitive))
                return;
        keys.removeAt(k);
    }

    const QList<Key> &allkeys() const { return keys; }

private:
    int indexOf(const QString &path) const
    {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].path.compare(path, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    static QString quote(const QString &s)
    {
        QString out = QStringLiteral("\"");
        for (QChar c : s) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            if (c == QLatin1Char('\n'))
                out += QStringLiteral("\\n");
            else
                out += c;
        }
        return out + QLatin1Char('"');
    }

    // Reads a quoted text starting at pos; pos ends after its closing quote.
    static bool unquote(const QString &s, int &pos, QString *out)
    {
        if (pos >= s.size() || s[pos] != QLatin1Char('"'))
            return false;
        out->clear();
        for (++pos; pos < s.size(); ++pos) {
            const QChar c = s[pos];
            if (c == QLatin1Char('"')) {
                ++pos;
                return true;
            }
            if (c == QLatin1Char('\\')) {
                if (++pos >= s.size())
                    return false;
                *out += s[pos] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : s[pos];
            } else {
                *out += c;
            }
        }
        return false;
    }

    static bool parsevalue(const QString &line, Value *v)
    {
        int pos = 0;
        if (line.startsWith(QLatin1String("@="))) {
            v->name = QStringLiteral("@");
            pos = 1;
        } else if (!unquote(line, pos, &v->name)) {
            return false;
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return false;
        ++pos;
        return unquote(line, pos, &v->data) && pos == line.size();
    }

    QList<Key> keys;
};

} // namespace keldo::com

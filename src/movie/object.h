// SPDX-License-Identifier: MIT
// Anything a variable path can walk through, and a plain bag of variables.
#pragma once

#include "value.h"

#include <QHash>
#include <QString>

namespace movie {

// Anything a variable path can walk through: clips, the bookmark and note
// lists, their records. A path names objects by member until its last part,
// which names a value.
class Object
{
public:
    virtual ~Object() = default;

    // The value of a member; undefined when there is none.
    virtual Value get(const QString &name) const
    {
        Q_UNUSED(name);
        return {};
    }
    // Sets a member; false when this object takes no such value.
    virtual bool set(const QString &name, const Value &value)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        return false;
    }
    // A nested object (a child clip, a list, a record); nullptr when none.
    virtual Object *member(const QString &name)
    {
        Q_UNUSED(name);
        return nullptr;
    }
};

// A plain bag of variables, such as the movie's global object.
class VariableObject : public Object
{
public:
    Value get(const QString &name) const override { return m_values.value(name); }
    bool set(const QString &name, const Value &value) override
    {
        m_values.insert(name, value);
        return true;
    }
    bool contains(const QString &name) const { return m_values.contains(name); }
    void clear() { m_values.clear(); }

private:
    QHash<QString, Value> m_values;
};

} // namespace movie

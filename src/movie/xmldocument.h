// SPDX-License-Identifier: MIT
// The player's XML object: a tree of element and text nodes, read by position.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace movie {

// The player's XML object: a tree of element and text nodes, read by
// position. White space between elements is kept as text nodes, as the
// player keeps it, so a movie that counts children sees what a file holds.
class XmlDocument
{
public:
    struct Node
    {
        enum Kind { Element, Text };
        Kind kind = Element;
        QString name; // element name
        QString value; // text of a text node
        QList<std::pair<QString, QString>> attributes;
        std::vector<std::unique_ptr<Node>> children;

        std::optional<QString> attribute(const QString &name) const;
        const Node *child(std::size_t index) const
        {
            return index < children.size() ? children[index].get() : nullptr;
        }
        // The text of the first child, when that is a text node (the
        // player's firstChild.nodeValue).
        std::optional<QString> firstChildText() const;
    };

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 maximumSize = 16 << 20;

    // Parses a whole document; false (and the tree left as it was) when it
    // is not well-formed.
    bool parse(const QByteArray &data, QString *error = nullptr);
    // Loads a local file, named by a path or a file: address. Other
    // addresses are not fetched.
    bool load(const QString &pathOrAddress, QString *error = nullptr);

    bool isEmpty() const { return !m_root; }
    // The document element, or null before a successful load.
    const Node *root() const { return m_root.get(); }

private:
    std::unique_ptr<Node> m_root;
};

} // namespace movie

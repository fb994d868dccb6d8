// SPDX-License-Identifier: MIT
// Parses and loads the player's XML documents, white space between elements kept.
#include "xmldocument.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace movie {

// Scans the list in document order and stops at the first exact, case-sensitive match. parse
// stores keys as qualified names, so a prefix is part of wanted, as in "xml:lang". An attribute
// written as a="" gives an empty string, while nullopt means there is none.
std::optional<QString> XmlDocument::Node::attribute(const QString &wanted) const
{
    for (const auto &[key, text] : attributes) {
        if (key == wanted)
            return text;
    }
    return std::nullopt;
}

// Looks at position 0 only. In "<a> <b/></a>" that is the single space before b, so the space is
// returned; "<a><b/>x</a>" gives nullopt because an element comes first.
std::optional<QString> XmlDocument::Node::firstChildText() const
{
    const Node *first = child(0);
    if (!first || first->kind != Text)
        return std::nullopt;
    return first->value;
}

// Builds the tree in a local root, using a stack of the elements not yet closed; its last entry
// receives the next child. The error text is written on failure only.
bool XmlDocument::parse(const QByteArray &data, QString *error)
{
    QXmlStreamReader reader(data);
    std::unique_ptr<Node> root;
    std::vector<Node *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<Node>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // Taken before the move below empties node. The node itself stays where it is on the
            // heap, so the stack's pointer holds while the parent or root owns it.
            Node *raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            if (open.empty())
                break; // white space around the document element
            // Entities and character data arrive in pieces: one text node.
            auto &siblings = open.back()->children;
            // Tokens ignored by the default case do not split a text either: "a<!--x-->b" becomes
            // one node "ab", which keeps the child positions in step.
            if (!siblings.empty() && siblings.back()->kind == Node::Text) {
                siblings.back()->value += reader.text();
            } else {
                auto text = std::make_unique<Node>();
                text->kind = Node::Text;
                text->value = reader.text().toString();
                siblings.push_back(std::move(text));
            }
            break;
        }
        default:
            break;
        }
    }
    // Input that ends with elements still open stops the loop too, and shows up here as a reader
    // error.
    if (reader.hasError() || !root) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("no element");
        return false;
    }
    // The earlier tree is freed here, so node pointers obtained through root() before a successful
    // parse no longer hold.
    m_root = std::move(root);
    return true;
}

bool XmlDocument::load(const QString &pathOrAddress, QString *error)
{
    QString path = pathOrAddress;
    const QUrl url(pathOrAddress);
    // A Windows drive letter looks like a scheme of one letter.
    if (url.isValid() && url.scheme().size() > 1) {
        if (!url.isLocalFile()) {
            if (error)
                *error = QStringLiteral("only local files are loaded");
            return false;
        }
        path = url.toLocalFile();
    }
    // Reached by an empty argument as well as by a file address without a path.
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file named");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > maximumSize) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    // The cap limits the memory used even if the file has grown since its size was checked.
    return parse(file.read(maximumSize + 1), error);
}

} // namespace movie

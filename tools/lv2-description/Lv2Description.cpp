/*
 * Edits the generated Turtle as plain text, without parsing it, and so depends on its exact layout
 * of blank lines, tabs and " ;" endings. The text is cut into statements, which are mended one at
 * a time and joined again in order, so the others come out byte for byte. The statement opening
 * with the plug-in's subject gets its class and versions, and others with scale points get new
 * values. If one of them cannot be mended, the whole result is dropped rather than returned half
 * done.
 */
#include "Lv2Description.h"

#include <locale>
#include <sstream>
#include <vector>

namespace lv2description
{
namespace
{
// The statements of a description, as JUCE writes them: separated by a blank line.
std::vector<std::string> splitStatements (const std::string& ttl)
{
    std::vector<std::string> statements;
    std::size_t start = 0;
    for (;;)
    {
        const auto end = ttl.find ("\n\n", start);
        if (end == std::string::npos)
        {
            statements.push_back (ttl.substr (start));
            return statements;
        }
        // The blank line stays with the statement before it, so joining the pieces restores the
        // text: "a\n\nb" becomes "a\n\n" and "b".
        statements.push_back (ttl.substr (start, end + 2 - start));
        start = end + 2;
    }
}

std::string number (double value)
{
    std::ostringstream text;
    // The classic locale keeps the decimal separator a point, whatever the global locale is.
    text.imbue (std::locale::classic());
    text.precision (9);
    text << value;
    return text.str();
}

// Where the number after "key " starts and how long it is, from position from.
struct Found
{
    std::size_t at = std::string::npos, length = 0;
    bool found() const { return at != std::string::npos; }
};

// In "lv2:minimum 0.5 ;" the number after lv2:minimum is at 12 with length 3. If the key is there
// but no number follows, the length is 0 and found() is still true.
Found numberAfter (const std::string& text, const std::string& key, std::size_t from = 0)
{
    const auto keyAt = text.find (key + " ", from);
    if (keyAt == std::string::npos)
        return {};
    const auto at = keyAt + key.size() + 1;
    const auto end = text.find_first_not_of ("+-.0123456789eE", at);
    return { at, (end == std::string::npos ? text.size() : end) - at };
}

bool readNumber (const std::string& text, const std::string& key, double& value)
{
    const auto found = numberAfter (text, key);
    if (! found.found() || found.length == 0)
        return false;
    std::istringstream in (text.substr (found.at, found.length));
    in.imbue (std::locale::classic());
    return static_cast<bool> (in >> value);
}

bool mendScalePoints (std::string& statement)
{
    double minimum = 0.0, maximum = 0.0;
    if (! readNumber (statement, "lv2:minimum", minimum) || ! readNumber (statement, "lv2:maximum", maximum))
        return false;

    std::vector<Found> values;
    for (auto f = numberAfter (statement, "rdf:value"); f.found(); f = numberAfter (statement, "rdf:value", f.at + f.length))
        values.push_back (f);
    // A single point would make steps 0 and the division below meaningless.
    if (values.size() < 2)
        return false;

    // From the last, so that the earlier positions stay valid.
    const auto steps = static_cast<double> (values.size() - 1);
    // The new value depends only on the point's place in the text, not on its old value, so a
    // second pass gives the same result. With minimum 10, maximum 20 and three points, the values
    // become 10, 15 and 20.
    for (auto i = values.size(); i-- > 0;)
        statement.replace (values[i].at, values[i].length, number (minimum + (maximum - minimum) * static_cast<double> (i) / steps));
    return true;
}

// insertAt must be the start of a line within the statement, because a missing key is added as a
// whole line.
void setVersion (std::string& statement, const std::string& key, int version, std::size_t insertAt)
{
    if (const auto found = numberAfter (statement, key); found.found())
        statement.replace (found.at, found.length, std::to_string (version));
    else
        statement.insert (insertAt, "\t" + key + " " + std::to_string (version) + " ;\n");
}

bool mendPlugin (std::string& statement, const Plugin& plugin)
{
    // The plug-in's types: "\ta lv2:Plugin ;" on a line of its own.
    const std::string typesLine = "\n\ta ";
    const auto typesAt = statement.find (typesLine);
    if (typesAt == std::string::npos)
        return false;
    const auto typesEnd = statement.find (" ;\n", typesAt);
    if (typesEnd == std::string::npos)
        return false;

    const auto typesStart = typesAt + typesLine.size();
    const auto types = statement.substr (typesStart, typesEnd - typesStart);
    // Searching only the type list keeps a mention elsewhere from counting, and a second pass from
    // adding the class twice.
    if (types.find (plugin.pluginClass) == std::string::npos)
        statement.insert (typesEnd, ", " + plugin.pluginClass);

    // Looked up after the insertion above, which may have moved the line's end. The + 1 skips the
    // newline that typesLine itself begins with.
    const auto afterTypes = statement.find ('\n', typesAt + 1) + 1;
    setVersion (statement, "lv2:microVersion", plugin.microVersion, afterTypes);
    setVersion (statement, "lv2:minorVersion", plugin.minorVersion, afterTypes);
    return true;
}
} // namespace

std::optional<std::string> mend (const std::string& ttl, const Plugin& plugin)
{
    const auto subject = "<" + plugin.uri + ">\n";
    bool pluginFound = false;
    std::string mended;

    for (auto statement : splitStatements (ttl))
    {
        // Matches only at the start and with the line break, so statements that merely mention the
        // URI are not taken for the plug-in's own.
        if (statement.compare (0, subject.size(), subject) == 0)
        {
            if (! mendPlugin (statement, plugin))
                return std::nullopt;
            pluginFound = true;
        }
        else if (statement.find ("lv2:scalePoint") != std::string::npos && ! mendScalePoints (statement))
        {
            return std::nullopt;
        }
        mended += statement;
    }

    if (! pluginFound)
        return std::nullopt;
    return mended;
}
} // namespace lv2description

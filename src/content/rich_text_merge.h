#pragma once
// Folding edited rich text into the rich text a block holds. Markdown shows only part of an
// item (its text, bold, italic, strikethrough, code, link, inline equation); colour,
// underline, mentions and link targets that the file showed as plain text would be lost if
// the edited text were written as it was parsed. So the runs of text that did not change keep
// their original items, and only what changed takes the new text and the new annotations
// (with the colour and underline of the text it replaces).
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace quillet::content {

// `held`: the block's rich text as fetched. `held_as_read`: the same text as it comes back
// from the edit file unchanged (the Markdown round trip), which says what the file shows of
// each character; pass an empty array when it is not known. `edited`: the rich text parsed
// from the edited file. Returns the rich text to write; items are in the form the service
// takes (no `plain_text`, `href`).
boost::json::array MergeRichText(const boost::json::array& held,
                                 const boost::json::array& held_as_read,
                                 const boost::json::array& edited);

// A fetched rich-text item in the form the service takes back.
boost::json::object WritableRichTextItem(const boost::json::object& fetched);

// A fetched item's `mention` member as a request holds it: the member of its kind alone,
// without the `type` the service adds, and a user, page, database or custom emoji by its id
// only ({"user":{"id":…}}); a date or template mention as it was.
boost::json::object WritableMention(const boost::json::object& fetched);

}  // namespace quillet::content

#pragma once
// The title line of the page edit file: changed, it renames the page. The page's title is its
// one property of type title ("title" under a page, the database's own name for it in a row).
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

#include "content/block_diff.h"
#include "core/error.h"

namespace quillet::content {

// The rename that gives the page `page` (as fetched) the title `title`. The runs of the old
// title that the edit left as they were keep what the file does not show (a mention, a bold
// word, a colour); changed text is plain. Fails when the page has no title property.
// The plain text of the page's title property; empty when it has none.
std::string PageTitleText(const boost::json::object& page);

Result<EditChange> TitleChange(const boost::json::object& page, std::string_view page_id,
                               std::string_view title);

}  // namespace quillet::content

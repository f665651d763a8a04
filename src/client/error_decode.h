#pragma once
// Decoding the service's replies: error replies into their text and hint, success replies
// into objects.
#include <boost/json/object.hpp>
#include <boost/json/parse_options.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::client {

// The error of a reply with status 400 or above: "code: message" with a hint line, or
// "API error: <status text>" when the body carries no message.
// Service texts are cut to their first 1,000 characters.
Error DecodeServiceError(long status, std::string_view body);

// The service's error of a reply body ("code: message" and hint), if it carries one.
std::optional<Error> ServiceErrorOf(long status, std::string_view body);

// The first 1,000 characters of a reply body that is not a service error.
std::string BodyExcerpt(std::string_view body);

// How every success reply is decoded: deep nesting allowed, and bytes that are not UTF-8
// kept (they become U+FFFD when printed) rather than failing the reply.
boost::json::parse_options ReplyParseOptions();

// The failure for a success reply that is JSON but not an object.
std::unexpected<Error> ObjectExpected(const boost::json::value& v);

// Decodes a success reply as an object (into `storage` when given): null → empty object,
// other kinds → the decoder's error text.
Result<boost::json::object> DecodeObject(std::string_view body,
                                         boost::json::storage_ptr storage = {});

// Hint line for a service error code, empty when there is none.
std::string ErrorHint(std::string_view code, std::string_view message);

}  // namespace quillet::client

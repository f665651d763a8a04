/*
 * Copies the paging members out of a list reply behind type checks, so a null or mistyped one
 * keeps its default.
 */
#include "client/cursor_fields.h"

namespace quillet::client {

CursorFields CursorFieldsOf(const boost::json::object& reply) {
  CursorFields fields;
  if (auto* v = reply.if_contains("has_more"); v && v->is_bool()) fields.has_more = v->get_bool();
  if (auto* v = reply.if_contains("next_cursor"); v && v->is_string())
    fields.next_cursor = v->get_string();
  return fields;
}

}  // namespace quillet::client

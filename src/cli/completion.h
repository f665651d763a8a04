#pragma once
// Shell completion: the scripts `completion <shell>` prints, and the hidden request command
// those scripts call back with the words typed so far.
#include <string>
#include <string_view>

#include "cli/command.h"

namespace quillet::cli {

// The command the scripts call: "__complete" (with descriptions) or "__completeNoDesc".
inline constexpr std::string_view kCompleteCmd = "__complete";
inline constexpr std::string_view kCompleteNoDescCmd = "__completeNoDesc";

// Directive bits on the final ":<n>" line of a completion reply.
inline constexpr int kDirectiveError = 1;
inline constexpr int kDirectiveNoSpace = 2;
inline constexpr int kDirectiveNoFileComp = 4;
// Offer the candidates as they stand, without matching them against the typed word.
inline constexpr int kDirectiveNoMatch = 64;

// A completer offering a fixed set of values (those starting with the typed word).
Completer FixedValues(std::vector<Candidate> values);

std::string BashCompletionScript(std::string_view program, bool descriptions);
std::string ZshCompletionScript(std::string_view program, bool descriptions);
std::string FishCompletionScript(std::string_view program, bool descriptions);
std::string PowerShellCompletionScript(std::string_view program, bool descriptions);

// The reply to one completion request: candidate lines, then ":<directive>".
// `words` are the words after the program name; the last one is the word being completed
// (empty when the cursor stands after a space).
// Values come from the completers the commands registered; `ctx` is handed to them (a
// completer may read the profile file or ask the service).
std::string CompletionReply(Command& root, const Context& ctx, std::vector<std::string> words,
                            bool descriptions);

}  // namespace quillet::cli

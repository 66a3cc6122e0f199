#include "cli/HelpFormat.h"

#include <map>

namespace {

// Usage forms by command. Commands are made once, at start, and live as long as the program.
std::map<const CLI::App*, std::vector<std::string>>& UsageForms() {
  static std::map<const CLI::App*, std::vector<std::string>> forms;
  return forms;
}

std::string FullName(const CLI::App& command) {
  return command.get_parent() ? "grindl " + command.get_name() : "grindl";
}

class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    const auto found = UsageForms().find(app);
    if (found == UsageForms().end()) return CLI::Formatter::make_usage(app, name);
    return UsageText(*app);
  }

  // Only the placeholder: no validator descriptions, defaults or REQUIRED marks beside it.
  // Positionals and flags show their name alone.
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_positional() || opt->get_type_size() == 0) return "";
    std::string type = opt->get_type_name();
    type = type.substr(0, type.find(':'));
    // CLI11's names for unnamed values, in our words.
    if (type == "INT" || type == "UINT") type = "N";
    if (type == "FLOAT") type = "NUMBER";
    return " " + type;
  }
};

}  // namespace

std::shared_ptr<CLI::Formatter> MakeHelpFormatter() {
  return std::make_shared<HelpFormatter>();
}

void SetUsage(const CLI::App& command, std::vector<std::string> forms) {
  UsageForms()[&command] = std::move(forms);
}

std::string UsageText(const CLI::App& command) {
  const auto found = UsageForms().find(&command);
  const std::string name = FullName(command);
  if (found == UsageForms().end()) return "Usage: " + name + " [OPTIONS]\n";
  std::string text;
  for (const std::string& form : found->second)
    text += (text.empty() ? "Usage: " : "       ") + name + (form.empty() ? "" : " ") + form + "\n";
  return text;
}

void SetExamples(CLI::App& command, std::initializer_list<HelpExample> examples) {
  std::string text = "Examples:\n";
  for (const HelpExample& example : examples)
    text += std::string(text.size() > 10 ? "\n" : "") + "  " + example.what + "\n    " +
            example.command + "\n";
  // After any closing notes the command has.
  const std::string notes = command.get_footer();
  command.footer(notes.empty() ? text : notes + "\n" + text);
}

#include "mirvel/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvel/classifier.hpp"
#include "velmora/error.hpp"

namespace {

using Args = std::vector<std::string>;

mirvel::Opts parsed(const Args& args) {
  return std::get<mirvel::Opts>(mirvel::options::parse(args));
}

std::string rejection(const Args& args) {
  try {
    mirvel::options::parse(args);
  } catch (const velmora::Failure& failure) {
    return failure.what();
  }
  return "(accepted)";
}

TEST(Options, ReadsPositionalsAndDefaults) {
  const mirvel::Opts opts = parsed({"mirvel", "write", "in.md", "out.docx", "."});
  mirvel::Opts expected;
  expected.command = "write";
  expected.input = "in.md";
  expected.output = "out.docx";
  expected.directory = ".";
  EXPECT_EQ(opts, expected);
  EXPECT_TRUE(opts.convert_math);
}

TEST(Options, ReadsEveryOptionInBothSpellings) {
  const mirvel::Opts opts =
      parsed({"host", "--wrap", "read", "--media", "m", "--template=t.docx", "in", "--tight-lists",
              "--narrow-indents", "--code-backticks", "--preserve-html", "--tools-path", "/t",
              "--convert-math", "false", "--citation-style=apa", "-", "dir"});
  EXPECT_EQ(opts.command, "read");
  EXPECT_EQ(opts.input, "in");
  EXPECT_EQ(opts.output, "-");
  EXPECT_EQ(opts.directory, "dir");
  EXPECT_EQ(opts.media, "m");
  EXPECT_EQ(opts.template_path, "t.docx");
  EXPECT_EQ(opts.tools_path, "/t");
  EXPECT_EQ(opts.citation_style, "apa");
  EXPECT_EQ(
      opts.format,
      (mirvel::FormatOptions{
          .wrap = true, .tight_lists = true, .code_backticks = true, .narrow_indents = true}));
  EXPECT_TRUE(opts.parse.preserve_html);
  EXPECT_TRUE(opts.convert_math);  // any value converts math
}

TEST(Options, DoubleDashEndsTheOptions) {
  const mirvel::Opts opts = parsed({"mirvel", "read", "--", "--wrap", "-x", "d"});
  EXPECT_EQ(opts.input, "--wrap");
  EXPECT_EQ(opts.output, "-x");
  EXPECT_FALSE(opts.format.wrap);
}

TEST(Options, RejectionsCarryErrorUsageAndHint) {
  const struct {
    Args args;
    std::string error_line;
  } rows[] = {
      {{}, "error: missing required arguments: <COMMAND> <INPUT> <OUTPUT> <DIRECTORY>"},
      {{"mirvel"}, "error: missing required arguments: <COMMAND> <INPUT> <OUTPUT> <DIRECTORY>"},
      {{"mirvel", "read", "a", "b"}, "error: missing required argument: <DIRECTORY>"},
      {{"mirvel", "read", "a", "b", "c", "--bogus"}, "error: unknown option '--bogus'"},
      {{"mirvel", "read", "a", "b", "c", "-w"}, "error: unknown option '-w'"},
      {{"mirvel", "read", "a", "b", "c", "--bogus=1"}, "error: unknown option '--bogus'"},
      {{"mirvel", "read", "a", "b", "c", "--media"},
       "error: the option '--media <MEDIA>' needs a value"},
      {{"mirvel", "read", "a", "b", "c", "--convert-math", "--wrap"},
       "error: the option '--convert-math <convert-math>' needs a value"},
      {{"mirvel", "read", "a", "b", "c", "d"}, "error: unexpected argument 'd'"},
      {{"mirvel", "read", "a", "b", "c", "--wrap", "--wrap"},
       "error: the option '--wrap' was given more than once"},
      {{"mirvel", "read", "a", "b", "c", "--media=x", "--media", "y"},
       "error: the option '--media <MEDIA>' was given more than once"},
      {{"mirvel", "read", "a", "b", "c", "--wrap=yes"},
       "error: the option '--wrap' takes no value"},
  };
  for (const auto& row : rows) {
    const std::string message = rejection(row.args);
    const std::string name = row.args.empty() ? "mirvel" : row.args.front();
    EXPECT_EQ(message, row.error_line +
                           "\nusage: mirvel [OPTIONS] <COMMAND> <INPUT> <OUTPUT> "
                           "<DIRECTORY>\nhint: run 'mirvel --help' to see the "
                           "arguments and options")
        << row.error_line;
    EXPECT_EQ(mirvel::classifier::classify(message), mirvel::classifier::UNKNOWN) << message;
  }
}

TEST(Options, UsageNamesTheProgramByItsBaseName) {
  const std::string message = rejection({"/usr/local/bin/tool"});
  EXPECT_NE(message.find("\nusage: tool [OPTIONS]"), std::string::npos) << message;
  EXPECT_NE(message.find("run 'tool --help'"), std::string::npos) << message;
}

TEST(Options, HelpIsAnsweredWithoutParsingTheRest) {
  const auto result = mirvel::options::parse({"mirvel", "--bogus", "--help"});
  const auto* help = std::get_if<mirvel::options::HelpRequest>(&result);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->text.starts_with("usage: mirvel [OPTIONS] <COMMAND>")) << help->text;
  EXPECT_NE(help->text.find("--citation-style <CITATION_STYLE>"), std::string::npos);
  EXPECT_EQ(rejection({"mirvel", "a", "b", "c", "d", "--", "--help"}).substr(0, 35),
            "error: unexpected argument '--help'");
}

TEST(Options, TheMediaFolderAsAUrlPrefix) {
  EXPECT_EQ(mirvel::media_url_prefix("media"), "media");
  EXPECT_EQ(mirvel::media_url_prefix("\\img\\"), "img");
  EXPECT_EQ(mirvel::media_url_prefix("media\\pics\\"), "media/pics");
  EXPECT_EQ(mirvel::media_url_prefix("/"), "");
}

}  // namespace

/*
 * Checks which files of a repository are suggested for download and how quantization labels are
 * read from file names. Each SuggestCase gives a listing, a repository kind and an optional focus
 * folder, and the shared parameterized test compares the whole Suggestion as JSON text. The cases
 * come in three groups: GGUF repositories, where versions are grouped by label and one is
 * recommended; other repositories and datasets, where files are filtered; and a focus that narrows
 * the choice. The last test calls the label functions directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/hub/quant_label.hpp"
#include "nuvex-core/hub/suggestion.hpp"

namespace nuvex::core::hub {
namespace {

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;
constexpr std::uint64_t kMiB = 1024ULL * 1024;

// The default of 1 byte suits files whose size plays no part in the case; where sizes decide the
// order or a limit, they are given.
RepoFile f(std::string path, std::uint64_t size = 1) { return RepoFile{std::move(path), size, std::nullopt}; }

struct SuggestCase {
  const char* what;
  std::vector<RepoFile> files;
  RepoKind kind;
  std::optional<std::string> focus;
  Suggestion expected;
};
void PrintTo(const SuggestCase& c, std::ostream* os) { *os << c.what; }

class SuggestFiles : public ::testing::TestWithParam<SuggestCase> {};

TEST_P(SuggestFiles, Chooses) {
  const SuggestCase& c = GetParam();
  // The view points into the case's own string, which the test framework keeps alive for the whole
  // test.
  const auto focus = c.focus ? std::optional<std::string_view>(*c.focus) : std::nullopt;
  const Suggestion got = suggest_files(c.files, c.kind, focus);
  // Comparing JSON text makes a failure show both suggestions in full. The two fallbacks differ on
  // purpose: if both writes failed, equal fallbacks would let the test pass.
  EXPECT_EQ(json::write_text(got).value_or("?"), json::write_text(c.expected).value_or("!"));
}

// README.md and .gitattributes are in the listing to show that a GGUF suggestion leaves them out
// of both the extras and the files.
const std::vector<RepoFile> kFourQuants = {f(".gitattributes"), f("README.md"), f("Model-Q2_K.gguf", 3 * kGiB),
                                           f("Model-Q4_K_M.gguf", 5 * kGiB), f("Model-Q8_0.gguf", 8 * kGiB),
                                           f("Model-BF16.gguf", 16 * kGiB)};

// The file names carry no label here, so it can only come from the folder that holds them.
const std::vector<RepoFile> kFolders = {
    f("README.md"), f("Q4_K_M/model-00001-of-00002.gguf", 2), f("Q4_K_M/model-00002-of-00002.gguf", 2),
    f("Q8_0/model-00001-of-00002.gguf", 4), f("Q8_0/model-00002-of-00002.gguf", 4)};
// A version's size is the sum of its parts: 2 + 2 = 4 for Q4_K_M and 4 + 4 = 8 for Q8_0.
const Suggestion kFoldersWhole{{{"Q4_K_M", {"Q4_K_M/model-00001-of-00002.gguf", "Q4_K_M/model-00002-of-00002.gguf"}, 4},
                                {"Q8_0", {"Q8_0/model-00001-of-00002.gguf", "Q8_0/model-00002-of-00002.gguf"}, 8}},
                               "Q4_K_M",
                               {},
                               {"Q4_K_M/model-00001-of-00002.gguf", "Q4_K_M/model-00002-of-00002.gguf"}};

// Versions are listed by rising size, and the variants list stays empty when there is just one. A
// preferred label wins over size: Q8_0 with 5 + 7 = 12 is taken before Q2_K with 3. With no
// preferred label the middle one is taken, so sizes 3, 5 and 6 give Q5_0, and of two the smaller.
// Parts of a split file are sorted by name whatever their order in the listing. A projector goes
// to the extras and joins the chosen files, F16 before BF16.
INSTANTIATE_TEST_SUITE_P(
    Gguf, SuggestFiles,
    ::testing::Values(
        SuggestCase{"four_versions_by_size_recommend_Q4_K_M",
                    kFourQuants,
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q2_K", {"Model-Q2_K.gguf"}, 3 * kGiB},
                      {"Q4_K_M", {"Model-Q4_K_M.gguf"}, 5 * kGiB},
                      {"Q8_0", {"Model-Q8_0.gguf"}, 8 * kGiB},
                      {"BF16", {"Model-BF16.gguf"}, 16 * kGiB}},
                     "Q4_K_M",
                     {},
                     {"Model-Q4_K_M.gguf"}}},
        SuggestCase{"split_files_form_one_version",
                    {f("Model-Q8_0-00002-of-00002.gguf", 7), f("Model-Q8_0-00001-of-00002.gguf", 5),
                     f("Model-Q2_K.gguf", 3)},
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q2_K", {"Model-Q2_K.gguf"}, 3},
                      {"Q8_0", {"Model-Q8_0-00001-of-00002.gguf", "Model-Q8_0-00002-of-00002.gguf"}, 12}},
                     "Q8_0",
                     {},
                     {"Model-Q8_0-00001-of-00002.gguf", "Model-Q8_0-00002-of-00002.gguf"}}},
        SuggestCase{"label_from_the_folder", kFolders, RepoKind::model, std::nullopt, kFoldersWhole},
        SuggestCase{"lower_case_name_gives_upper_case_label",
                    {f("model-q4_k_m.gguf")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, "Q4_K_M", {}, {"model-q4_k_m.gguf"}}},
        SuggestCase{"no_label_names_its_own_version",
                    {f("model.gguf", 9), f("other-Q5_K_M.gguf", 1)},
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q5_K_M", {"other-Q5_K_M.gguf"}, 1}, {"model", {"model.gguf"}, 9}}, "Q5_K_M", {}, {"other-Q5_K_M.gguf"}}},
        SuggestCase{"projector_F16_chosen_and_never_a_version",
                    {f("mmproj-BF16.gguf"), f("mmproj-F16.gguf"), f("Model-Q4_K_M.gguf")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, "Q4_K_M", {"mmproj-F16.gguf"}, {"Model-Q4_K_M.gguf", "mmproj-F16.gguf"}}},
        SuggestCase{"projector_only", {f("MMPROJ-model-f16.gguf")}, RepoKind::model, std::nullopt,
                    {{}, std::nullopt, {"MMPROJ-model-f16.gguf"}, {"MMPROJ-model-f16.gguf"}}},
        SuggestCase{"one_version_named_without_variants", {f("Model-IQ4_XS.gguf")}, RepoKind::model, std::nullopt,
                    {{}, "IQ4_XS", {}, {"Model-IQ4_XS.gguf"}}},
        SuggestCase{"no_preferred_label_takes_the_middle_by_size",
                    {f("m-Q6_K_L.gguf", 6), f("m-Q3_K_S.gguf", 3), f("m-Q5_0.gguf", 5)},
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q3_K_S", {"m-Q3_K_S.gguf"}, 3}, {"Q5_0", {"m-Q5_0.gguf"}, 5}, {"Q6_K_L", {"m-Q6_K_L.gguf"}, 6}},
                     "Q5_0",
                     {},
                     {"m-Q5_0.gguf"}}},
        SuggestCase{"two_unpreferred_take_the_smaller",
                    {f("m-Q6_K_L.gguf", 6), f("m-Q3_K_S.gguf", 3)},
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q3_K_S", {"m-Q3_K_S.gguf"}, 3}, {"Q6_K_L", {"m-Q6_K_L.gguf"}, 6}}, "Q3_K_S", {}, {"m-Q3_K_S.gguf"}}},
        SuggestCase{"split_suffix_in_arabic_indic_digits_is_removed",
                    {f("model-\u0660\u0660\u0660\u0660\u0661-of-\u0660\u0660\u0660\u0660\u0662.gguf", 1),
                     f("model-\u0660\u0660\u0660\u0660\u0662-of-\u0660\u0660\u0660\u0660\u0662.gguf", 2)},
                    RepoKind::model,
                    std::nullopt,
                    {{},
                     "model",
                     {},
                     {"model-\u0660\u0660\u0660\u0660\u0661-of-\u0660\u0660\u0660\u0660\u0662.gguf",
                      "model-\u0660\u0660\u0660\u0660\u0662-of-\u0660\u0660\u0660\u0660\u0662.gguf"}}},
        SuggestCase{"ideographic_space_separates_the_label",
                    {f("Model\u3000Q4_K_M.gguf", 4), f("Model\u3000Q8_0.gguf", 8)},
                    RepoKind::model,
                    std::nullopt,
                    {{{"Q4_K_M", {"Model\u3000Q4_K_M.gguf"}, 4}, {"Q8_0", {"Model\u3000Q8_0.gguf"}, 8}},
                     "Q4_K_M",
                     {},
                     {"Model\u3000Q4_K_M.gguf"}}}));

// A 5 GiB safetensors file beside a 1-byte GGUF makes the repository an ordinary one, so no
// variant is named and the GGUF file is dropped. Beside safetensors, a PyTorch file of 64 MiB is
// kept and one of 65 MiB is not. The copy model.fp16.safetensors goes because model.safetensors is
// present, while weights.bf16.bin stays, having no weights.bin next to it. A dataset loses only
// the .gitattributes at its root; the one in "sub" and the GGUF file remain.
INSTANTIATE_TEST_SUITE_P(
    Others, SuggestFiles,
    ::testing::Values(
        SuggestCase{"large_safetensors_is_not_gguf",
                    {f("model-Q4_K_M.gguf"), f("model.safetensors", 5 * kGiB), f("config.json")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, std::nullopt, {}, {"model.safetensors", "config.json"}}},
        SuggestCase{"ordinary_repository_drops_other_runtimes_and_copies",
                    {f("model.safetensors", kGiB), f("pytorch_model.bin", kGiB), f("flax_model.msgpack", kGiB),
                     f("tf_model.h5", kGiB), f("onnx/model.onnx", kGiB), f("model.fp16.safetensors", kGiB),
                     f("config.json"), f(".gitattributes")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, std::nullopt, {}, {"model.safetensors", "config.json"}}},
        SuggestCase{"large_pytorch_beside_safetensors_dropped_small_kept",
                    {f("model.safetensors", kGiB), f("extra.pt", 65 * kMiB), f("head.pt", 64 * kMiB),
                     f("weights.bf16.bin"), f("lone.fp32.bin")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, std::nullopt, {}, {"model.safetensors", "head.pt", "weights.bf16.bin", "lone.fp32.bin"}}},
        SuggestCase{"without_safetensors_pytorch_is_kept",
                    {f("pytorch_model.bin", kGiB), f("config.json"), f("coreml/model.mlmodel")},
                    RepoKind::model,
                    std::nullopt,
                    {{}, std::nullopt, {}, {"pytorch_model.bin", "config.json"}}},
        SuggestCase{"dataset_takes_all_but_gitattributes",
                    {f("data/train.parquet"), f(".gitattributes"), f("model-Q4_K_M.gguf"), f("sub/.gitattributes")},
                    RepoKind::dataset,
                    std::nullopt,
                    {{}, std::nullopt, {}, {"data/train.parquet", "model-Q4_K_M.gguf", "sub/.gitattributes"}}},
        SuggestCase{"empty_model", {}, RepoKind::model, std::nullopt, {}},
        SuggestCase{"empty_dataset", {}, RepoKind::dataset, std::nullopt, {}}));

// With a focus that matches, the variants and the chosen files are the same as for the whole
// repository, but no variant is named, because the folder made the choice and not the
// recommendation.
Suggestion focused_on_q4() {
  Suggestion s = kFoldersWhole;
  s.variant.reset();
  return s;
}

// Slashes around the focus do not matter, but it must name a whole folder: "Q4" is only the start
// of "Q4_K_M", matches nothing and so gives the unfocused result. A lone slash has no name left
// and is ignored in the same way.
INSTANTIATE_TEST_SUITE_P(
    Focus, SuggestFiles,
    ::testing::Values(SuggestCase{"folder_selects_its_files", kFolders, RepoKind::model, "/Q4_K_M/", focused_on_q4()},
                      SuggestCase{"matching_nothing_is_ignored", kFolders, RepoKind::model, "Q4", kFoldersWhole},
                      SuggestCase{"slash_only_is_ignored", kFolders, RepoKind::model, "/", kFoldersWhole}));

// Labels match in any case and come back in upper case, with a prefix such as "UD-" kept as part
// of them. A label must stand at the start or after a separator.
TEST(QuantLabel, FromNameThenHoldingFolder) {
  EXPECT_EQ(match_quant("x.ud-q4_k_xl.y"), "UD-Q4_K_XL");
  EXPECT_EQ(match_quant("model-tq1_0"), "TQ1_0");
  EXPECT_EQ(match_quant("gpt-oss-MXFP4_MOE"), "MXFP4_MOE");
  EXPECT_EQ(match_quant("model-f8_e4m3"), "F8_E4M3");
  EXPECT_EQ(match_quant("modelQ4_K_M"), std::nullopt);  // no separator before the label
  EXPECT_EQ(match_quant("Q9_0"), std::nullopt);
  EXPECT_EQ(gguf_quant_label("Q5_K_M/deep/model.gguf"), std::nullopt);  // only the holding folder counts
  EXPECT_EQ(gguf_quant_label("deep/Q5_K_M/model.GGUF"), "Q5_K_M");
  // The split suffix is removed before the label is looked for, and its "of" may be in upper case.
  EXPECT_EQ(gguf_quant_label("model-BF16-00001-OF-00002.gguf"), "BF16");
  // The suffix needs five digits in both numbers; "0002" has four, so the name comes back
  // unchanged.
  EXPECT_EQ(without_split_suffix("model-00001-of-0002"), "model-00001-of-0002");
}

}  // namespace
}  // namespace nuvex::core::hub

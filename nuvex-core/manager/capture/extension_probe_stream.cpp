/*
 * Answers with the variants of a stream by fetching its manifest with the browser's request
 * details, settling whether it is HLS or DASH, and parsing it accordingly. Each step returns its
 * failure as an EngineError, which stream_variants passes up unchanged and probe_stream alone
 * turns into reply text. Nothing is kept between requests; the settings and the engine are read
 * from the Core for each fetch.
 */
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/detail/referer_split.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/http_defaults_from_settings.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/fetch_manifest.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "nuvex-engine/media/hls/variant_choice.hpp"
#include "nuvex-engine/media/hls_variant.hpp"
#include "nuvex-engine/media/manifest_kind.hpp"
#include "nuvex-engine/records/error_text.hpp"

// The extension's "probeStream" request: the variants an HLS or DASH stream offers, read the way
// the stream download reads its manifest.
namespace nuvex::core::manager::capture::detail {

namespace {

using engine::media::ManifestKind;
using engine::media::StreamVariant;
using engine::records::EngineError;

// A missing or unrecognized kind is no error: it gives no hint, and detect_manifest_kind then has
// only the address and the text to go by.
std::optional<ManifestKind> kind_hint(const json::Value& request) {
  const auto kind = text_field(request, "kind");
  if (kind == "hls") return ManifestKind::Hls;
  if (kind == "dash") return ManifestKind::Dash;
  return std::nullopt;
}

std::expected<engine::media::FetchedManifest, EngineError> fetch(const core::Core& core, const json::Value& request,
                                                                 const url::Url& address) {
  RefererSplit split = split_referer(header_list(request, "headers"));
  engine::records::DownloadRequest get;
  get.url = address.href();
  get.headers = std::move(split.headers);
  // A referer among the request's headers wins over the page address. It travels in its own field,
  // having been taken out of the header list above.
  get.referer = split.referer ? std::move(split.referer) : text_field(request, "pageUrl");
  get.cookies = text_field(request, "cookies");
  get.user_agent = text_field(request, "userAgent");
  // The client settings and the default headers both come from this one context, built from the
  // settings as they are now and the request's own headers, cookies and user agent.
  auto context = engine::http::HttpContext::create(jobs::http_defaults_from_settings(core.settings(), *core.engine()), get, get.url, std::nullopt);
  if (!context) return std::unexpected(context.error());
  auto client = engine::http::build_http_client((*context)->client_settings());
  if (!client) return std::unexpected(client.error());
  return engine::media::fetch_manifest(*client, (*context)->default_headers(), address);
}

// A master playlist's variants stand where the playlist was finally fetched from, as the stream
// download resolves them; a media playlist is the address asked for.
std::expected<std::vector<StreamVariant>, EngineError> hls_variants(const engine::media::FetchedManifest& manifest,
                                                                    const url::Url& address) {
  auto rows = engine::media::parse_hls_playlist(manifest.text, manifest.final_url);
  if (!rows) return rows;
  // The rows alone do not tell a master playlist from a media playlist, so the text is read a
  // second time for its type. If this reading fails, the rows stay as they were parsed.
  auto playlist = engine::media::read_hls_playlist(manifest.text);
  // The emptiness check guards front(). For a media playlist fetched through a redirect from
  // address A to B, the first row gets A back.
  if (playlist && std::holds_alternative<engine::media::HlsMediaPlaylist>(*playlist) && !rows->empty()) {
    rows->front().url = address.href();
  }
  return rows;
}

std::expected<std::vector<StreamVariant>, EngineError> stream_variants(const json::Value& request,
                                                                       const core::Core& core,
                                                                       const url::Url& address) {
  auto manifest = fetch(core, request, address);
  if (!manifest) return std::unexpected(manifest.error());
  // The kind is settled only after the fetch because the manifest's text takes part in the
  // decision along with the hint and the address.
  auto kind = engine::media::detect_manifest_kind(kind_hint(request), address, manifest->text);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == ManifestKind::Hls) return hls_variants(*manifest, address);
  return engine::media::parse_mpd(manifest->text, address);
}

json::Value variants_value(const std::vector<StreamVariant>& rows) {
  json::Array variants;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The index is the row's place in the parsed list, not in the reply. If the second of three
    // rows cannot be written, the reply holds indexes 0 and 2, so each number still points at its
    // own row.
    const engine::media::HlsVariant variant{i, rows[i].url, rows[i].bandwidth, rows[i].width, rows[i].height};
    if (auto value = json::write_value(variant)) variants.push_back(std::move(*value));
  }
  return json::Value(std::move(variants));
}

}  // namespace

// A missing or unparsable address is answered as a bad request before any network use; whatever
// fails later, from the fetch to the parsing, comes back as an app error with the short text.
json::Value probe_stream(core::Core& core, const json::Value& request, std::int64_t) {
  const auto text = text_field(request, "url");
  if (!text) return error_reply(kBadRequest, "missing url");
  const auto address = url::Url::parse(*text);
  if (!address) return error_reply(kBadRequest, "invalid url");
  auto rows = stream_variants(request, core, *address);
  if (!rows) return error_reply(kAppError, engine::records::short_text(rows.error()));
  return ok_reply({{"variants", variants_value(*rows)}});
}

}  // namespace nuvex::core::manager::capture::detail

/*
 * Turns the game's calls on its device and service ports into JSON trace lines, without disturbing
 * the recordings. Each call goes first to a recording object, whether or not tracing is on; then,
 * if SimTrace::Tracing() holds, a line is begun, filled and handed to SimTrace::Write, which
 * closes its object. A call that the recorder refuses by throwing therefore leaves no line. The
 * three service ports forward to a RecordingServices passed in to them and share the line shape
 * built by ServiceLine; the other ports own their recorder and name their own events.
 */
#include "sim/trace_ports.h"

#include <cstdio>

namespace telvanor {

namespace {

// Writes the pairs as a nested object, in the order TextParams iterates them; no pairs gives an
// empty object. The caller must have written a key just before, as the object becomes that key's
// value.
void TextObject(JsonLine& line, const TextParams& values) {
    line.BeginObject();
    for (const auto& [key, text] : values) {
        line.Key(key).Text(text);
    }
    line.EndObject();
}

// The event is "analytics" for all three services, so a reader tells them apart by "service": an
// attribution start has event "analytics", service "attribution" and call "start". The returned
// line's object is still open; the caller adds its fields and passes it to Write.
JsonLine ServiceLine(const SimTrace& trace, std::string_view service, std::string_view call) {
    JsonLine line = trace.Begin("analytics");
    line.Key("service").Text(service);
    line.Key("call").Text(call);
    return line;
}

}  // namespace

std::string IsoLocalDateTime(LocalDateTime time) {
    std::string text = FormatLocalDateTime(time);
    // Index 10 is the character just after a ten-character date, so "2024-03-01 14:00:00" becomes
    // "2024-03-01T14:00:00". The size check keeps the index in range, and text with anything but a
    // space there is returned unchanged.
    if (text.size() > 10 && text[10] == ' ') {
        text[10] = 'T';
    }
    return text;
}

void TraceAudio::PlayOneShot(std::string_view source, std::string_view clip, float volume) {
    recorded.PlayOneShot(source, clip, volume);
    if (trace_.Tracing()) {
        JsonLine line = trace_.Begin("sound");
        // The line puts the clip before the source, while the parameters come source first. Both
        // are string views, so swapping them by mistake would still compile.
        line.Key("clip").Text(clip);
        line.Key("source").Text(source);
        line.Key("volume").Number(volume);
        trace_.Write(line);
    }
}

void TraceDevice::Vibrate() {
    recorded.Vibrate();
    if (trace_.Tracing()) {
        // The call has no arguments, so the event name and the stamp are the whole line. Write is
        // still needed, to close the object that Begin opened.
        JsonLine line = trace_.Begin("vibrate");
        trace_.Write(line);
    }
}

void TraceDevice::KeepScreenAwake(bool on) {
    recorded.KeepScreenAwake(on);
    if (trace_.Tracing()) {
        JsonLine line = trace_.Begin("screen_awake");
        line.Key("on").Bool(on);
        trace_.Write(line);
    }
}

void TraceDevice::OpenUrl(std::string_view url) {
    recorded.OpenUrl(url);
    if (trace_.Tracing()) {
        JsonLine line = trace_.Begin("open_url");
        line.Key("url").Text(url);
        trace_.Write(line);
    }
}

void TraceLog::Write(std::string_view text) {
    recorded.Write(text);
    if (trace_.Tracing()) {
        JsonLine line = trace_.Begin("log");
        line.Key("text").Text(text);
        trace_.Write(line);
    }
}

// Fixes the service name, so that the methods below name just their call.
JsonLine TraceAnalytics::Begin(std::string_view call) const {
    return ServiceLine(trace_, "analytics", call);
}

void TraceAnalytics::Initialize() {
    services_.analytics.Initialize();
    if (trace_.Tracing()) {
        JsonLine line = Begin("initialize");
        trace_.Write(line);
    }
}

void TraceAnalytics::SendDesignEvent(std::string_view eventName, std::optional<double> value) {
    services_.analytics.SendDesignEvent(eventName, value);
    if (trace_.Tracing()) {
        JsonLine line = Begin("design");
        line.Key("name").Text(eventName);
        // The optional goes to Number as it is, unlike the score of a progression event, which is
        // unwrapped by hand.
        line.Key("value").Number(value);
        trace_.Write(line);
    }
}

void TraceAnalytics::SendProgressionEvent(ProgressionStatus status,
                                          const std::vector<std::string>& progression,
                                          std::optional<int> score) {
    // The client refuses a wrong number of names before anything is traced.
    services_.analytics.SendProgressionEvent(status, progression, score);
    if (trace_.Tracing()) {
        JsonLine line = Begin("progression");
        line.Key("status").Text(ProgressionStatusName(status));
        line.Key("names").BeginArray();
        for (const std::string& name : progression) {
            line.Text(name);
        }
        line.EndArray();
        // The key is written in both cases, so an event without a score shows null and cannot be
        // mistaken for one with a score of 0.
        line.Key("score");
        if (score) {
            line.Number(*score);
        } else {
            line.Null();
        }
        trace_.Write(line);
    }
}

void TraceAnalytics::SendBusinessEvent(std::string_view currency, int amount,
                                       std::string_view itemType, std::string_view itemId,
                                       std::string_view cartType) {
    services_.analytics.SendBusinessEvent(currency, amount, itemType, itemId, cartType);
    if (trace_.Tracing()) {
        JsonLine line = Begin("business");
        line.Key("currency").Text(currency);
        line.Key("amount").Number(amount);
        line.Key("item_type").Text(itemType);
        line.Key("item_id").Text(itemId);
        line.Key("cart_type").Text(cartType);
        trace_.Write(line);
    }
}

void TraceAnalytics::SendResourceEvent(ResourceFlow flow, std::string_view currency, double amount,
                                       std::string_view itemType, std::string_view itemId) {
    services_.analytics.SendResourceEvent(flow, currency, amount, itemType, itemId);
    if (trace_.Tracing()) {
        JsonLine line = Begin("resource");
        // Written by name, so a reader of the trace does not depend on the enum's numeric values.
        line.Key("flow").Text(ResourceFlowName(flow));
        line.Key("currency").Text(currency);
        line.Key("amount").Number(amount);
        line.Key("item_type").Text(itemType);
        line.Key("item_id").Text(itemId);
        trace_.Write(line);
    }
}

void TraceAnalytics::SetCustomId(std::string_view id) {
    services_.analytics.SetCustomId(id);
    if (trace_.Tracing()) {
        JsonLine line = Begin("custom_id");
        line.Key("id").Text(id);
        trace_.Write(line);
    }
}

void TraceAnalytics::SetSocialId(std::string_view id) {
    services_.analytics.SetSocialId(id);
    if (trace_.Tracing()) {
        JsonLine line = Begin("social_id");
        line.Key("id").Text(id);
        trace_.Write(line);
    }
}

JsonLine TraceAttribution::Begin(std::string_view call) const {
    return ServiceLine(trace_, "attribution", call);
}

void TraceAttribution::SetDeveloperKey(std::string_view developerKey) {
    services_.attribution.SetDeveloperKey(developerKey);
    if (trace_.Tracing()) {
        JsonLine line = Begin("set_developer_key");
        // The cast turns the unsigned size into the signed 64-bit type that the frame stamp also
        // uses. The length counts bytes: a key of 32 bytes is traced as 32.
        line.Key("length").Number(static_cast<std::int64_t>(developerKey.size()));
        trace_.Write(line);
    }
}

void TraceAttribution::SetAppId(std::string_view appId) {
    services_.attribution.SetAppId(appId);
    if (trace_.Tracing()) {
        JsonLine line = Begin("set_app_id");
        line.Key("app_id").Text(appId);
        trace_.Write(line);
    }
}

void TraceAttribution::Start(std::string_view developerKey, std::string_view callbackObjectName) {
    services_.attribution.Start(developerKey, callbackObjectName);
    if (trace_.Tracing()) {
        JsonLine line = Begin("start");
        // The developer key went to the recorder above but is left out of the line, in keeping
        // with SetDeveloperKey.
        line.Key("callback").Text(callbackObjectName);
        trace_.Write(line);
    }
}

void TraceAttribution::SendRichEvent(std::string_view eventName, const TextParams& values) {
    services_.attribution.SendRichEvent(eventName, values);
    if (trace_.Tracing()) {
        JsonLine line = Begin("rich_event");
        line.Key("name").Text(eventName);
        // The key has no value yet; TextObject must come next to supply it, or the line would not
        // be valid JSON.
        line.Key("values");
        TextObject(line, values);
        trace_.Write(line);
    }
}

JsonLine TraceSocial::Begin(std::string_view call) const {
    return ServiceLine(trace_, "social", call);
}

void TraceSocial::Initialize() {
    services_.social.Initialize();
    if (trace_.Tracing()) {
        JsonLine line = Begin("initialize");
        trace_.Write(line);
    }
}

void TraceSocial::SendAppEvent(std::string_view eventName, double valueToSum,
                               const TextParams& parameters) {
    services_.social.SendAppEvent(eventName, valueToSum, parameters);
    if (trace_.Tracing()) {
        JsonLine line = Begin("app_event");
        line.Key("name").Text(eventName);
        line.Key("value").Number(valueToSum);
        line.Key("params");
        TextObject(line, parameters);
        trace_.Write(line);
    }
}

void TraceNotifications::RegisterChannel(const NotificationChannel& channel) {
    recorded.RegisterChannel(channel);
    // Everything after the recording serves the trace alone, so the method can stop here when
    // tracing is off.
    if (!trace_.Tracing()) {
        return;
    }
    // The three notification methods share this event name; "op" tells registering, removing and
    // scheduling apart.
    JsonLine line = trace_.Begin("notification");
    line.Key("op").Text("register_channel");
    line.Key("id").Text(channel.id);
    line.Key("name").Text(channel.name);
    line.Key("description").Text(channel.description);
    line.Key("importance").Number(channel.importance);
    line.Key("bypasses_do_not_disturb").Bool(channel.bypassesDoNotDisturb);
    line.Key("shows_badge").Bool(channel.showsBadge);
    line.Key("enables_lights").Bool(channel.enablesLights);
    line.Key("enables_vibration").Bool(channel.enablesVibration);
    line.Key("lock_screen_visibility").Number(channel.lockScreenVisibility);
    line.Key("vibration_pattern").BeginArray();
    // Each step is written as a plain number of milliseconds, so a step of 250 ms becomes 250. An
    // empty pattern still gives an array, with nothing in it.
    for (std::chrono::milliseconds step : channel.vibrationPattern) {
        line.Number(static_cast<std::int64_t>(step.count()));
    }
    line.EndArray();
    trace_.Write(line);
}

void TraceNotifications::RemoveDisplayedNotifications() {
    recorded.RemoveDisplayedNotifications();
    if (trace_.Tracing()) {
        JsonLine line = trace_.Begin("notification");
        line.Key("op").Text("remove_shown");
        trace_.Write(line);
    }
}

void TraceNotifications::Schedule(std::string_view channelId, int id,
                                  const Notification& notification) {
    recorded.Schedule(channelId, id, notification);
    if (!trace_.Tracing()) {
        return;
    }
    JsonLine line = trace_.Begin("notification");
    line.Key("op").Text("schedule");
    line.Key("id").Number(id);
    line.Key("channel").Text(channelId);
    line.Key("title").Text(notification.title);
    line.Key("body").Text(notification.text);
    // The time is local and carries no zone offset, so it cannot be placed in UTC from this line
    // alone.
    line.Key("fire").Text(IsoLocalDateTime(notification.fireTime));
    line.Key("small_icon").Text(notification.smallIcon);
    line.Key("large_icon").Text(notification.largeIcon);
    trace_.Write(line);
}

}  // namespace telvanor

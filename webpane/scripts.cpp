/*
 * Builds JavaScript source as strings; nothing here runs it. The write, find and scroll builders
 * append host values as literals, so each call gives a self-contained script whose last expression
 * is its result. The two form builders return fixed text and work as a pair across script worlds:
 * one replaces submit() with an event, the other catches that event, reports the form and waits
 * for a release signal.
 */
#include "scripts.h"

#include "json_text.h"

namespace webpane {

std::string WriteDocumentScript(std::string_view html) {
  std::string out = "document.open();document.write(";
  out += JsonStringLiteral(html);
  // The trailing string is the script's completion value, as document.close() itself yields
  // undefined.
  out += ");document.close();'ok'";
  return out;
}

// The test on document.body avoids a TypeError while there is no body.
std::string BodyHtmlScript() { return "document.body ? document.body.innerHTML : null"; }

// Joining the text nodes lets a match span elements: for nodes "Al" and "pha beta", "alpha" from 0
// to -1 gives len 10 and hit [0,5], its end being offset 3 of the second node. A negative or too
// large `to` means the end of the text. Backwards, the search starts at `to` minus the needle's
// length, so a hit must end by `to`; it stops at index 0 because lastIndexOf treats -1 as 0 and
// would repeat forever. With option 2, "cat" backwards in "cat concat" rejects 7 and takes 0.
std::string FindStepScript(const FindRequest& request) {
  // Matching: case folded unless option 4; option 2 wants non-word
  // characters (or the text's ends) on both sides of the match.
  static constexpr std::string_view kFind = R"JS(
(function (needle, options, from, to, backwards) {
  var body = document.body;
  if (!body) return null;
  var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  var nodes = [], starts = [], text = '', node;
  while ((node = walker.nextNode())) { nodes.push(node); starts.push(text.length); text += node.data; }
  var length = text.length;
  if (to < 0 || to > length) to = length;
  if (from < 0) from = 0;
  var hay = text, pin = needle;
  if (!(options & 4)) { hay = text.toLowerCase(); pin = needle.toLowerCase(); }
  var word = /[\p{L}\p{N}_]/u;
  function fits(i) {
    if (i < from || i + pin.length > to) return false;
    if (!(options & 2)) return true;
    var before = i > 0 ? text[i - 1] : '', after = i + pin.length < length ? text[i + pin.length] : '';
    return !word.test(before) && !word.test(after);
  }
  var at = -1, i;
  if (backwards) {
    for (i = hay.lastIndexOf(pin, to - pin.length); i >= from && to - pin.length >= 0; i = hay.lastIndexOf(pin, i - 1)) {
      if (fits(i)) { at = i; break; }
      if (i === 0) break;
    }
  } else {
    for (i = hay.indexOf(pin, from); i >= 0 && i + pin.length <= to; i = hay.indexOf(pin, i + 1)) {
      if (fits(i)) { at = i; break; }
    }
  }
  if (at < 0) return JSON.stringify({len: length, hit: null});
  function place(offset, end) {
    var k = 0;
    while (k + 1 < nodes.length && (starts[k + 1] < offset || (end && starts[k + 1] === offset))) k++;
    return [nodes[k], offset - starts[k]];
  }
  var range = document.createRange();
  var s = place(at, false), e = place(at + pin.length, true);
  range.setStart(s[0], s[1]);
  range.setEnd(e[0], e[1]);
  var selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  var target = s[0].parentElement;
  if (target) target.scrollIntoView({block: 'center'});
  return JSON.stringify({len: length, hit: [at, at + pin.length]});
}))JS";
  std::string out(kFind);
  out += '(';
  out += JsonStringLiteral(request.text);
  // The order must match the function's parameters; a forward search of everything ends in
  // ",0,0,-1,false)".
  for (int64_t number : {int64_t{request.options}, request.from, request.to}) {
    out += ',';
    out += std::to_string(number);
  }
  out += request.backwards ? ",true)" : ",false)";
  return out;
}

// offsetTop is relative to offsetParent, hence the sum: an anchor 40 down in a positioned box at
// 300 scrolls to 340.
std::string ScrollToAnchorScript(std::string_view name) {
  static constexpr std::string_view kScroll = R"JS(
(function (name) {
  var anchor = document.anchors.namedItem(name);
  if (!anchor) return;
  var top = 0;
  for (var e = anchor; e; e = e.offsetParent) top += e.offsetTop;
  window.scrollTo(0, top);
}))JS";
  std::string out(kScroll);
  out += '(';
  out += JsonStringLiteral(name);
  out += ')';
  return out;
}

// Reports queue in `waiting` until the channel connects. A release reaches every connected frame,
// so an unknown id is ignored. Ids stay below 2^53, exact in the signal's double. The prototype's
// submit() fires no submit event, so a released form isn't held again. The submit listener
// bubbles, letting page handlers cancel first; velor-submit needs capture because that event
// doesn't bubble.
std::string FormReportScript() {
  return R"JS(
(function () {
  if (window.__velorForms) return;
  window.__velorForms = true;
  var held = {};
  // Numbers unique across the frames that share the bridge.
  var next = Math.floor(Math.random() * 1e9) * 1e6;
  var bridge = null, waiting = [];
  function post(message) {
    if (bridge) bridge.post(JSON.stringify(message)); else waiting.push(message);
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    bridge.release.connect(function (id, send) {
      var entry = held[id];
      if (!entry) return;
      delete held[id];
      if (send) HTMLFormElement.prototype.submit.call(entry.form);
      if (entry.extra) entry.extra.remove();
    });
    waiting.forEach(post);
    waiting = [];
  });
  function hold(form, submitter) {
    // The submitter's value goes in at its place in document order, for the
    // report and for the submission that may follow.
    var extra = null;
    if (submitter && submitter.name && !submitter.disabled) {
      extra = document.createElement('input');
      extra.type = 'hidden';
      extra.name = submitter.name;
      extra.value = submitter.value;
      submitter.after(extra);
    }
    var multipart = form.enctype === 'multipart/form-data';
    var fields = new URLSearchParams();
    new FormData(form).forEach(function (value, name) {
      if (typeof value !== 'string') {
        if (multipart) return;
        value = value.name;
      }
      fields.append(name, value);
    });
    var id = ++next;
    held[id] = {form: form, extra: extra};
    post({type: 'form', form: id, action: form.action, data: fields.toString()});
  }
  function isPost(form) { return String(form.method).toLowerCase() === 'post'; }
  window.addEventListener('submit', function (event) {
    var form = event.target;
    if (event.defaultPrevented || !(form instanceof HTMLFormElement) || !isPost(form)) return;
    event.preventDefault();
    hold(form, event.submitter);
  }, false);
  window.addEventListener('velor-submit', function (event) {
    var form = event.target;
    if (!(form instanceof HTMLFormElement)) return;
    if (isPost(form)) hold(form, null); else HTMLFormElement.prototype.submit.call(form);
  }, true);
})();
)JS";
}

// dispatchEvent is synchronous, so the handler has run before submit() returns to the page.
std::string SubmitShimScript() {
  return R"JS(
(function () {
  var proto = HTMLFormElement.prototype;
  Object.defineProperty(proto, 'submit', {
    value: function submit() { this.dispatchEvent(new Event('velor-submit')); },
    writable: true, configurable: true
  });
})();
)JS";
}

}  // namespace webpane

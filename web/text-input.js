"use strict";
// The game's text field on a phone: SDL's browser driver takes text only from key presses,
// which an on-screen keyboard and its input method (Korean composition) do not make. While a
// field of the game has the focus, an HTML field lies over it, invisible (the game draws the
// text, the caret and the syllable being composed), and takes the keyboard. What it holds is
// sent to the game as its whole text and caret, the syllable being composed as the
// composition; Enter submits, and closing the keyboard (the field losing the focus) ends the
// editing. The game asks for it with show() and hide() and takes what happened with peek()
// and pop(), once a frame.
(function () {
  var field = null;
  var shown = false;
  var hiding = false;
  var events = [];
  var before = "", after = "";  // around the syllable being composed

  function codePoints(s) { return Array.from(s).length; }
  function send(kind, text, caret) {
    var record = kind;
    if (text !== undefined) record += "\x1f" + text.replace(/[\x1e\x1f]/g, "");
    if (caret !== undefined) record += "\x1f" + caret;
    events.push(record);
  }
  function sendWhole() {
    var caret = field.selectionStart === null ? field.value.length : field.selectionStart;
    send("edit", field.value, codePoints(field.value.slice(0, caret)));
  }

  function make() {
    field = document.createElement("input");
    field.type = "text";
    field.id = "text-input";
    field.autocomplete = "off";
    field.setAttribute("autocorrect", "off");
    field.setAttribute("autocapitalize", "off");
    field.setAttribute("enterkeyhint", "done");
    field.spellcheck = false;
    var s = field.style;
    s.position = "fixed";
    s.margin = "0";
    s.padding = "0";
    s.border = "0";
    s.outline = "none";
    s.background = "transparent";
    s.color = "transparent";
    s.caretColor = "transparent";
    s.fontSize = "16px";  // smaller, and a phone zooms the page to it
    s.zIndex = "10";
    s.display = "none";
    document.body.appendChild(field);

    field.addEventListener("input", function (e) {
      if (e.isComposing) return;
      sendWhole();
    });
    // The caret moved within the field (a tap on it, an arrow key): the game's caret follows.
    ["click", "keyup"].forEach(function (name) {
      field.addEventListener(name, function (e) {
        if (!e.isComposing) sendWhole();
      });
    });
    field.addEventListener("compositionstart", function () {
      var start = field.selectionStart, end = field.selectionEnd;
      before = field.value.slice(0, start);
      after = field.value.slice(end);
    });
    field.addEventListener("compositionupdate", function (e) {
      send("edit", before + after, codePoints(before));
      send("compose", e.data || "");
    });
    field.addEventListener("compositionend", function () {
      send("compose", "");
      sendWhole();
    });
    field.addEventListener("keydown", function (e) {
      if (e.isComposing || e.keyCode === 229) return;
      if (e.key === "Enter") {
        e.preventDefault();
        sendWhole();
        send("submit");
        leave();
      } else if (e.key === "Escape") {
        e.preventDefault();
        send("end");
        leave();
      }
    });
    field.addEventListener("blur", function () {
      if (!shown || hiding) return;
      send("end");
      leave();
    });
  }

  // Back to the game's canvas, which takes the keys again.
  function leave() {
    hide();
    var canvas = document.getElementById("canvas");
    if (canvas) canvas.focus();
  }

  function show(x, y, w, h, text, limit) {
    if (!field) make();
    var canvas = document.getElementById("canvas");
    var box = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
    var s = field.style;
    s.left = (box.left + x) + "px";
    s.top = (box.top + y) + "px";
    s.width = Math.max(1, w) + "px";
    s.height = Math.max(1, h) + "px";
    s.display = "block";
    field.value = text;
    if (limit > 0) field.maxLength = limit; else field.removeAttribute("maxLength");
    shown = true;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }

  function hide() {
    if (!field || !shown) return;
    shown = false;
    hiding = true;
    field.blur();
    field.style.display = "none";
    hiding = false;
  }

  // A phone shows its keyboard for a focus that a touch made: a field shown from the game's
  // frame is focused again by the touch that ends on it.
  document.addEventListener("touchend", function () {
    if (shown && document.activeElement !== field) field.focus();
  }, true);

  window.pkTextInput = {
    show: show,
    hide: hide,
    shown: function () { return shown; },
    peek: function () { return events.length ? events[0] : null; },
    pop: function () { events.shift(); }
  };
})();

"use strict";
(function () {
  var TEXT = {
    tr: {
      welcome: "Kuruluma hazır", installing: "Kuruluyor…", done: "Kurulum tamamlandı",
      failed: "Kurulum tamamlanamadı", install: "Kur", finish: "Bitir", retry: "Tekrar dene",
      classic: "Klasik kurulumu aç", launch: "Movark’ı başlat"
    },
    en: {
      welcome: "Ready to install", installing: "Installing…", done: "Installation complete",
      failed: "Installation failed", install: "Install", finish: "Finish", retry: "Try again",
      classic: "Open classic installer", launch: "Launch Movark"
    },
    az: {
      welcome: "Quraşdırmaya hazırdır", installing: "Quraşdırılır…", done: "Quraşdırma tamamlandı",
      failed: "Quraşdırma tamamlanmadı", install: "Quraşdır", finish: "Bitir",
      retry: "Yenidən cəhd et", classic: "Klassik quraşdırmanı aç", launch: "Movark-ı başlat"
    }
  };
  var PRIMARY = { welcome: "install", installing: "install", done: "finish", failed: "retry" };

  var native = window.__native__;
  var invoke = native.invoke;
  var win = native.window;
  var $ = function (id) { return document.getElementById(id); };

  function detectLang() {
    var tag = String(navigator.language || "").toLowerCase();
    if (tag.indexOf("az") === 0) return "az";
    if (tag.indexOf("tr") === 0) return "tr";
    return "en";
  }

  // The address keeps the language ("#lang=az"): a page loaded again after
  // its process ended, and the window's built-in pages, speak it too.
  function addressLanguage() {
    var parts = location.hash.slice(1).split("&");
    for (var i = 0; i < parts.length; i++) {
      if (parts[i].indexOf("lang=") === 0) return parts[i].slice(5);
    }
    return "";
  }

  // Nothing is shown until the program has said where the install stands: a
  // page loaded again after the install must not offer it again.
  var state = null;
  var given = addressLanguage();
  var lang = TEXT.hasOwnProperty(given) ? given : detectLang();
  // While an install this page did not start runs (its page ended meanwhile),
  // the page asks again until it has ended.
  var ASK_AGAIN_MS = 500;

  function render() {
    if (!state) return;
    var t = TEXT[lang];
    document.documentElement.lang = lang;
    if (location.hash !== "#lang=" + lang) history.replaceState(null, "", "#lang=" + lang);
    var keyed = document.querySelectorAll("[data-t]");
    for (var i = 0; i < keyed.length; i++) keyed[i].textContent = t[keyed[i].getAttribute("data-t")];
    $("status").textContent = t[state];
    $("primary").textContent = t[PRIMARY[state]];
    var busy = state === "installing";
    $("primary").disabled = busy;
    $("lang").disabled = busy;
    $("progress").hidden = !busy;
    $("launchRow").hidden = state !== "done";
    $("classic").hidden = state !== "failed";
    $("error").hidden = state !== "failed";
  }

  function fail(value) {
    state = "failed";
    $("error").textContent = String(value);
    render();
  }

  function askState() {
    invoke("install_state").then(function (answer) {
      if (answer.state === "failed") return fail(answer.error);
      state = { idle: "welcome", running: "installing", done: "done" }[answer.state] || "welcome";
      render();
      if (state === "installing") setTimeout(askState, ASK_AGAIN_MS);
    }, function () {
      // No answer: offer the install; a second one is refused while one runs.
      state = "welcome";
      render();
    });
  }

  function runInstall() {
    state = "installing";
    render();
    invoke("install").then(function () {
      state = "done";
      render();
    }, fail);
  }

  $("primary").addEventListener("click", function () {
    if (!state || state === "installing") return;
    if (state !== "done") {
      runInstall();
    } else if (!$("launch").checked) {
      win.close();
    } else {
      invoke("launch").catch(fail);
    }
  });
  $("classic").addEventListener("click", function () {
    invoke("fallback_classic").catch(fail);
  });
  $("lang").addEventListener("change", function () {
    lang = $("lang").value;
    render();
  });
  $("min").addEventListener("click", function () { win.minimize(); });
  $("close").addEventListener("click", function () {
    // Closing would not stop the running package, only hide its result.
    if (state !== "installing") win.close();
  });

  $("lang").value = lang;
  askState();
  invoke("version").then(function (v) { $("ver").textContent = "v" + v; }, function () {});
})();

"use strict";
// Driving the game's page in Debian's Chromium with puppeteer-core: the browser on a profile
// folder of its own, bounded waits on conditions, what the game tells of its screen
// (pk_ui_query) and touches sent as the DevTools protocol's touch events. Shared by the
// browser test and the browser benchmark.
const fs = require("fs");
const path = require("path");

// The command line's --NAME VALUE, or the fallback; no fallback: it must be given.
function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error("--" + name + " is missing");
  return fallback;
}

class CheckFailed extends Error {}

function findChromium(name) {
  if (name.includes("/")) return name;
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`no ${name} on PATH (install Debian's chromium, or set PIXELKEEP_CHROMIUM)`);
}

// A browser on `profile` with one page of `viewport`; `environment` is handed to the game as
// its settings (window.pkEnvironment); the page's console lines go to `log`.
async function launch({ puppeteerDir, chromium, profile, viewport, environment = {}, log = [] }) {
  const puppeteer = require(path.join(puppeteerDir, "puppeteer-core"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(chromium), headless: true, args,
    defaultViewport: viewport, userDataDir: profile, protocolTimeout: 60000,
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport(viewport);
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  await page.evaluateOnNewDocument((env) => { window.pkEnvironment = env; }, environment);
  const cdp = await page.createCDPSession();
  return { browser, page, cdp };
}

// Waits for condition() to give something truthy, polling; fails with `what` after `seconds`.
async function until(what, condition, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    try {
      last = await condition();
      if (last) return last;
    } catch (e) {
      last = e.message;
    }
    if (Date.now() > end) {
      throw new CheckFailed(`waited ${seconds} s for ${what}; last seen: ${JSON.stringify(last)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function openPage(page, url, seconds = 60) {
  await page.goto(url, { waitUntil: "load" });
  await firstFrame(page, seconds);
}

async function firstFrame(page, seconds = 60) {
  await until("the game's first frame", () => page.evaluate(
    () => window.Module && Module.pkFirstFrameMs !== undefined), seconds);
}

// The scene and, when shown, the object at the end of `uiPath` (engine/render/ui_query.h).
async function query(page, uiPath) {
  const answer = await page.evaluate((p) => {
    if (!window.Module || !Module.ccall || Module.pkFirstFrameMs === undefined) return null;
    return Module.ccall("pk_ui_query", "string", ["string"], [p]);
  }, uiPath);
  return answer ? JSON.parse(answer) : { scene: null };
}

// The object once it is shown (and, if given, once test(object) holds).
async function shown(page, uiPath, seconds = 30, test = () => true) {
  return until(`"${uiPath}" to show`, async () => {
    const o = await query(page, uiPath);
    return o.rect && o.rect[2] > 0 && test(o) ? o : null;
  }, seconds);
}

// No loading screen over the scene (it fades in and out over a scene change).
async function settled(page, seconds = 60) {
  await until("the loading screen to go", async () => {
    const loading = await query(page, "Loading UI(Clone)/Percent");
    return !loading.rect || loading.alpha === 0;
  }, seconds);
}

function centre(o) {
  return { x: o.rect[0] + o.rect[2] / 2, y: o.rect[1] + o.rect[3] / 2 };
}

async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id === undefined ? i : p.id })),
  });
}

const frame = () => sleep(40);

async function tap(cdp, at) {
  await touch(cdp, "touchStart", [at]);
  await frame();
  await touch(cdp, "touchEnd", []);
  await frame();
}

async function tapObject(session, uiPath, seconds) {
  const o = await shown(session.page, uiPath, seconds);
  await tap(session.cdp, centre(o));
  return o;
}

// One finger from a to b in even moves, a frame apart.
async function drag(cdp, a, b, moves = 12) {
  await touch(cdp, "touchStart", [a]);
  await frame();
  for (let i = 1; i <= moves; ++i) {
    const t = i / moves;
    await touch(cdp, "touchMove", [{ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t }]);
    await frame();
  }
  await touch(cdp, "touchEnd", []);
  await frame();
}

module.exports = {
  option, CheckFailed, launch, until, sleep, openPage, firstFrame, query, shown, settled, centre,
  touch, frame, tap, tapObject, drag,
};

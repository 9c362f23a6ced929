"use strict";
// The browser version's figures in Debian's headless Chromium: the first frame after
// navigation, a battle's frames at 360x640 with 300 units (the stress crowd, 150 a side), and
// the lobby's frames while a save is on its way (a gold package bought: the charge and the
// gold saved, each committed on the main thread and copied to IndexedDB before it counts).
// A frame's cost is the time the browser spent in the game's frame; its interval, the time
// from one frame to the next (what a player sees, IndexedDB copies included).
//
//   node bench/web/browser_bench.js --page URL --profile DIR --puppeteer DIR [--chromium PATH]
//                                   [--frames N] [--runs N]
const fs = require("fs");
const path = require("path");
const {
  option, launch, until, sleep, openPage, query, shown, settled, tapObject, tap, centre,
} = require("../../tests/web/browser");

const pageUrl = option("page");
const profile = option("profile");
const puppeteerDir = option("puppeteer");
const chromium = option("chromium", process.env.PIXELKEEP_CHROMIUM || "chromium");
const frames = Number(option("frames", "600"));
const runs = Number(option("runs", "3"));
const viewport = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

async function fresh(environment = {}) {
  fs.rmSync(profile, { recursive: true, force: true });
  return launch({ puppeteerDir, chromium, profile, viewport, environment });
}

function stats(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.ceil(q * v.length) - 1)];
  return { median: at(0.5), p99: at(0.99), max: v[v.length - 1], n: v.length };
}

// Starts recording each frame's cost and the interval since the frame before.
async function record(page) {
  await page.evaluate(() => {
    window.pkFrames = { cost: [], interval: [], last: 0, start: 0 };
    if (Module.pkTimed) return;
    Module.pkTimed = true;
    const pre = Module.preMainLoop;
    Module.preMainLoop = function () {
      const r = pre && pre();
      const now = performance.now();
      const f = window.pkFrames;
      if (f.last) f.interval.push(now - f.last);
      f.last = f.start = now;
      return r;
    };
    Module.postMainLoop = function () {
      const f = window.pkFrames;
      f.cost.push(performance.now() - f.start);
    };
  });
}

async function take(page) {
  return page.evaluate(() => {
    const f = window.pkFrames;
    const out = { cost: f.cost, interval: f.interval };
    window.pkFrames = { cost: [], interval: [], last: 0, start: 0 };
    return out;
  });
}

const ms = (x) => x.toFixed(2) + " ms";
function print(what, f) {
  const c = stats(f.cost), i = stats(f.interval);
  console.log(`${what}: ${c.n} frames, cost median ${ms(c.median)}, p99 ${ms(c.p99)}, max ${ms(c.max)}; ` +
    `interval median ${ms(i.median)}, p99 ${ms(i.p99)}, max ${ms(i.max)}`);
}

async function firstFrames() {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const s = await fresh();
    await openPage(s.page, pageUrl);
    times.push(await s.page.evaluate(() => Module.pkFirstFrameMs));
    await s.browser.close();
  }
  const t = stats(times);
  console.log(`first frame after navigation (fresh profile, loopback): median ${t.median.toFixed(0)} ms ` +
    `of ${runs} (${times.map((x) => x.toFixed(0)).join(", ")} ms)`);
}

async function battle() {
  const s = await fresh();
  await openPage(s.page, pageUrl + "?scene=InGame&autoplay=stress&stress-units=150&seed=7");
  await settled(s.page);
  await sleep(3000);  // the crowd gathers
  await record(s.page);
  await until(`${frames} battle frames`, async () =>
    (await s.page.evaluate(() => window.pkFrames.cost.length)) >= frames, 120);
  const f = await take(s.page);
  await s.page.screenshot({ path: path.join(profile, "..", "battle.png") });
  print("battle at 360x640, stress crowd of 150 a side", f);
  await s.browser.close();
}

async function lobbySave() {
  const s = await fresh({ PIXELKEEP_STARTING_BALANCES: "GD=1000" });
  await openPage(s.page, pageUrl);
  await tapObject(s, "Start Button", 60);
  await tapObject(s, "Display Name Panel/Box/Name Field", 60);
  await s.cdp.send("Input.insertText", { text: "측정용사" });
  await until("the name typed", async () => (await query(s.page, "Name Field")).text === "측정용사", 10);
  await tapObject(s, "Display Name Panel/Box/Confirm Button");
  await until("the lobby", async () => (await query(s.page, "Top Bar/Gold")).scene === "Lobby", 60);
  await settled(s.page);
  await tapObject(s, "Tab Bar/Shop Tab");
  await sleep(1500);
  await record(s.page);
  await sleep(2000);
  print("lobby at rest on the shop", await take(s.page));
  // Three packages of the cheapest, each answered before the next.
  const all = { cost: [], interval: [] };
  for (let i = 0; i < 3; ++i) {
    const gold = (await query(s.page, "Top Bar/Gold")).text;
    await tapObject(s, "Gold Packages/Package 0/Buy Button");
    await record(s.page);
    await tapObject(s, "Purchase Panel/Box/Buy Button");
    await until("the gold bought", async () => (await query(s.page, "Top Bar/Gold")).text !== gold, 30);
    await sleep(1000);
    const f = await take(s.page);
    all.cost.push(...f.cost);
    all.interval.push(...f.interval);
  }
  print("lobby while a gold package's save is on its way (3 purchases, each to 1 s after its answer)", all);
  await s.browser.close();
}

(async () => {
  await firstFrames();
  await battle();
  await lobbySave();
})().catch((e) => {
  console.error("browser bench: " + e.message);
  process.exit(1);
});

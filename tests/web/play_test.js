"use strict";
// The game in a real headless browser on a phone-sized touch screen, played through its page
// with touches sent as the DevTools protocol's touch events: log in, a Korean name typed
// through the page's text field, the lobby, a random box, a battle placed by touch drags,
// a pinch, the battle to its end at 3x, the payout; then a reload, and a browser killed right
// after a purchase and started again on the same profile: everything the game showed is
// still there. A screenshot of each step goes into the shots folder.
//
//   node tests/web/play_test.js --page URL --shots DIR --profile DIR [--chromium PATH]
//                               [--puppeteer DIR]
const fs = require("fs");
const path = require("path");

function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error("play test: --" + name + " is missing");
  return fallback;
}

const pageUrl = option("page");
const shots = option("shots");
const profile = option("profile");
const chromium = option("chromium", process.env.PIXELKEEP_CHROMIUM || "chromium");
const puppeteer = require(path.join(option("puppeteer", ""), "puppeteer-core"));

// A phone held upright; the canvas draws at twice the CSS pixels.
const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// New accounts of this browser's own backend start with crystals for a box.
const environment = { PIXELKEEP_STARTING_BALANCES: "GD=300" };

class StepFailed extends Error {}

let stepNumber = 0;
let currentStep = "";
const log = [];

function findChromium(name) {
  if (name.includes("/")) return name;
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error("play test: no " + name + " on PATH (install Debian's chromium, or set PIXELKEEP_CHROMIUM)");
}

async function launch() {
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
      throw new StepFailed(`waited ${seconds} s for ${what}; last seen: ${JSON.stringify(last)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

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

function centre(o) {
  return { x: o.rect[0] + o.rect[2] / 2, y: o.rect[1] + o.rect[3] / 2 };
}

async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id === undefined ? i : p.id })),
  });
}

const frame = () => new Promise((r) => setTimeout(r, 40));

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

async function shot(page, name) {
  const file = path.join(shots, `${String(stepNumber).padStart(2, "0")}-${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

// The browser and page the steps drive; a step may start another.
let session;

async function step(name, body) {
  ++stepNumber;
  currentStep = name;
  const started = Date.now();
  await body();
  const file = await shot(session.page, name.replace(/[^a-z0-9]+/gi, "-").toLowerCase());
  console.log(`play test: step ${stepNumber} passed (${((Date.now() - started) / 1000).toFixed(1)} s): ${name} [${path.basename(file)}]`);
}

async function openPage(session, seconds = 60) {
  await session.page.goto(pageUrl, { waitUntil: "load" });
  await until("the game's first frame", () => session.page.evaluate(
    () => window.Module && Module.pkFirstFrameMs !== undefined), seconds);
}

// No loading screen over the scene (it fades in and out over a scene change).
async function settled(page, seconds = 60) {
  await until("the loading screen to go", async () => {
    const loading = await query(page, "Loading UI(Clone)/Percent");
    return !loading.rect || loading.alpha === 0;
  }, seconds);
}

// From the login screen to the lobby of an account that has a name.
async function logInToLobby(session) {
  await tapObject(session, "Start Button", 60);
  await until("the lobby", async () => (await query(session.page, "Top Bar/Display Name")).scene === "Lobby", 60);
  await settled(session.page);
  // The loader's fade ends before the amounts are read.
  await until("the lobby's amounts", async () => (await lobbyState(session.page)).crystal !== "", 30);
}

async function lobbyState(page) {
  const name = await query(page, "Top Bar/Display Name");
  const gold = await query(page, "Top Bar/Gold");
  const crystal = await query(page, "Top Bar/Crystal");
  const units = await query(page, "Page 2/Content/Have Grid");
  return { name: name.text, gold: gold.text, crystal: crystal.text, units: units.children };
}

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  fs.rmSync(profile, { recursive: true, force: true });
  session = await launch();
  let before;

  await step("the page opens on the login screen", async () => {
    await openPage(session);
    const start = await shown(session.page, "Start Button", 60);
    if (start.scene !== "Login") throw new StepFailed(`the first scene is ${start.scene}`);
  });

  await step("log in: a new account is asked for a name", async () => {
    await tapObject(session, "Start Button");
    await shown(session.page, "Display Name Panel/Box/Name Field", 60);
  });

  await step("a Korean name typed through the page's text field", async () => {
    await tapObject(session, "Display Name Panel/Box/Name Field");
    await until("the page's text field over the name field", () => session.page.evaluate(
      () => window.pkTextInput && window.pkTextInput.shown() &&
        document.activeElement && document.activeElement.id === "text-input"));
    // Each syllable composed from its letters by the input method, then committed.
    const syllables = [["ㅅ", "서", "성"], ["ㅈ", "지"], ["ㄱ", "기"]];
    let typed = "";
    for (const letters of syllables) {
      for (const partial of letters) {
        await session.cdp.send("Input.imeSetComposition", {
          text: partial, selectionStart: partial.length, selectionEnd: partial.length });
        await until(`"${typed + partial}" shown while composing`, async () =>
          (await query(session.page, "Name Field")).text === typed + partial, 10);
      }
      const syllable = letters[letters.length - 1];
      await session.cdp.send("Input.insertText", { text: syllable });
      typed += syllable;
      await until(`"${typed}" committed`, async () => (await query(session.page, "Name Field")).text === typed, 10);
    }
  });

  await step("the name is taken and the lobby opens", async () => {
    await tapObject(session, "Display Name Panel/Box/Confirm Button");
    await until("the page's text field to go", () => session.page.evaluate(() => !window.pkTextInput.shown()), 10);
    await until("the lobby with the name", async () => (await lobbyState(session.page)).name === "성지기", 60);
    await settled(session.page);
    before = await until("the starting crystals", async () => {
      const s = await lobbyState(session.page);
      return s.crystal === "300" ? s : null;
    });
  });

  await step("a random box from the shop", async () => {
    await tapObject(session, "Tab Bar/Shop Tab");
    await until("the shop page", async () => {
      const b = await query(session.page, "Random Box Button");
      return b.rect && b.rect[0] > 0 && b.rect[0] + b.rect[2] < viewport.width;
    });
    await new Promise((r) => setTimeout(r, 500));  // the page at rest
    await tapObject(session, "Random Box Button");
    await shown(session.page, "Random Box Canvas/Close Button", 30);
  });

  await step("the reveal closes: the box paid, one unit more", async () => {
    await tapObject(session, "Random Box Canvas/Close Button");
    await until("the reveal to close", async () => !(await query(session.page, "Random Box Canvas/Close Button")).rect);
    const now = await until("the crystals paid", async () => {
      const s = await lobbyState(session.page);
      return s.crystal === "200" ? s : null;
    });
    // A copy of a unit owned already adds no cell.
    if (now.units < before.units) throw new StepFailed(`units ${before.units} -> ${now.units}`);
    before = now;
  });

  // Killed right after the purchase was shown: started again on the same profile, nothing is
  // lost.
  await step("the browser killed after a purchase, started again: nothing lost", async () => {
    await tapObject(session, "Random Box Button");
    // The reveal shows once the purchase is answered.
    await shown(session.page, "Random Box Canvas/Close Button", 30);
    const shownBefore = { ...before, crystal: String(Number(before.crystal) - 100) };
    session.browser.process().kill("SIGKILL");
    await new Promise((r) => setTimeout(r, 500));
    session = await launch();
    await openPage(session);
    await logInToLobby(session);
    const after = await until("the lobby as it was", async () => {
      const s = await lobbyState(session.page);
      return s.crystal === shownBefore.crystal && s.name === shownBefore.name ? s : null;
    }, 30);
    if (after.units < shownBefore.units) {
      throw new StepFailed(`units before the kill ${shownBefore.units}, after ${after.units}`);
    }
    before = after;
  });

  let hpBarWidth;
  await step("a battle starts from stage select", async () => {
    await tapObject(session, "Tab Bar/Stage Tab");
    await new Promise((r) => setTimeout(r, 800));
    await tapObject(session, "Page 1/Content/Start Button");
    await shown(session.page, "Hero Panel/Slots/Slot 0", 60, (o) => o.scene === "InGame");
    await settled(session.page);
  });

  await step("units placed by touch drags", async () => {
    for (let slot = 0; slot < 3; ++slot) {
      const count = (await query(session.page, "유닛/Value")).text;
      const card = await shown(session.page, `Hero Panel/Slots/Slot ${slot}`);
      const from = centre(card);
      const to = { x: viewport.width / 2 + (slot - 1) * 60, y: viewport.height * 0.45 };
      // Mana comes with time; a card is placed once it can be paid for.
      await until(`card ${slot} placed`, async () => {
        await drag(session.cdp, from, to);
        return (await query(session.page, "유닛/Value")).text !== count;
      }, 60);
    }
    hpBarWidth = (await shown(session.page, "HP Bars/Friendly HP Bar(Clone)")).rect[2];
  });

  await step("a two-finger pinch zooms in", async () => {
    const c = { x: viewport.width / 2, y: viewport.height * 0.45 };
    await touch(session.cdp, "touchStart", [{ x: c.x - 30, y: c.y, id: 0 }, { x: c.x + 30, y: c.y, id: 1 }]);
    await frame();
    for (let i = 1; i <= 10; ++i) {
      await touch(session.cdp, "touchMove", [{ x: c.x - 30 - 8 * i, y: c.y, id: 0 }, { x: c.x + 30 + 8 * i, y: c.y, id: 1 }]);
      await frame();
    }
    await touch(session.cdp, "touchEnd", []);
    await until("the field drawn larger", async () =>
      (await shown(session.page, "HP Bars/Friendly HP Bar(Clone)")).rect[2] > hpBarWidth * 1.2, 10);
  });

  let payout;
  await step("the battle played to its end at 3x", async () => {
    for (let i = 0; i < 2; ++i) await tapObject(session, "Speed Button");
    await until("3x", async () => (await query(session.page, "Speed Button")).text === "3×", 10);
    payout = await shown(session.page, "Game Over Panel/Box/Lobby Button", 420);
    await new Promise((r) => setTimeout(r, 3000));  // the panel's counting up
  });

  await step("the payout is collected in the lobby", async () => {
    const gold = Number((await query(session.page, "Gold Reward/Amount")).text);
    const crystals = Number((await query(session.page, "Crystal Reward/Amount")).text);
    await tap(session.cdp, centre(payout));
    // A clear reveals its unit first.
    await until("the lobby", async () => {
      const close = await query(session.page, "Random Box Canvas/Close Button");
      if (close.rect) await tap(session.cdp, centre(close));
      return (await query(session.page, "Top Bar/Gold")).scene === "Lobby";
    }, 60);
    await settled(session.page);
    const expected = { gold: String(Number(before.gold) + gold), crystal: String(Number(before.crystal) + crystals) };
    before = await until(`gold ${expected.gold} and crystals ${expected.crystal}`, async () => {
      const s = await lobbyState(session.page);
      return s.gold === expected.gold && s.crystal === expected.crystal ? s : null;
    }, 30);
  });

  await step("a reload finds everything as it was", async () => {
    // What the game shows as saved is kept; the deferred saves of the battle are under way.
    await new Promise((r) => setTimeout(r, 7000));
    const kept = await lobbyState(session.page);
    await session.page.reload({ waitUntil: "load" });
    await until("the game's first frame", () => session.page.evaluate(
      () => window.Module && Module.pkFirstFrameMs !== undefined), 60);
    await logInToLobby(session);
    await until("the lobby as it was", async () => {
      const s = await lobbyState(session.page);
      return JSON.stringify(s) === JSON.stringify(kept) ? s : null;
    }, 30);
  });

  await session.browser.close();
  console.log(`play test: all ${stepNumber} steps passed; screenshots in ${shots}`);
}

main().catch(async (e) => {
  console.error(`play test: step ${stepNumber} failed: ${currentStep}: ${e.message}`);
  if (!(e instanceof StepFailed)) console.error(e.stack);
  console.error("play test: the page's last log lines:\n  " + log.slice(-25).join("\n  "));
  process.exit(1);
});

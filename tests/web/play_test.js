"use strict";
// The game in a real headless browser on a phone-sized touch screen, played through its page
// with touches sent as the DevTools protocol's touch events: log in, a Korean name typed
// through the page's text field, the lobby, a random box, a battle placed by touch drags,
// a pinch, the battle to its end at 3x, the payout; then a reload, and a browser killed right
// after a purchase and started again on the same profile: everything the game showed is
// still there. A screenshot of each step goes into the shots folder.
//
//   node tests/web/play_test.js --page URL --shots DIR --profile DIR [--chromium PATH]
//                               [--puppeteer DIR] [--steps N]
// --steps N plays the first N steps only.
const fs = require("fs");
const path = require("path");
const {
  option, CheckFailed, launch: launchBrowser, until, sleep, openPage: open, firstFrame, query,
  shown, settled, centre, touch, frame, tap, tapObject, drag,
} = require("./browser");

const pageUrl = option("page");
const shots = option("shots");
const profile = option("profile");
const chromium = option("chromium", process.env.PIXELKEEP_CHROMIUM || "chromium");
const puppeteerDir = option("puppeteer", "");
const lastStep = Number(option("steps", "0"));
if (!Number.isInteger(lastStep) || lastStep < 0) throw new Error("--steps wants a count of steps");

// A phone held upright; the canvas draws at twice the CSS pixels.
const viewport = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// New accounts of this browser's own backend start with crystals for a box.
const environment = { PIXELKEEP_STARTING_BALANCES: "GD=300" };

let stepNumber = 0;
let currentStep = "";
const log = [];

const launch = () => launchBrowser({ puppeteerDir, chromium, profile, viewport, environment, log });

async function shot(page, name) {
  const file = path.join(shots, `${String(stepNumber).padStart(2, "0")}-${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

// The browser and page the steps drive; a step may start another.
let session;

async function step(name, body) {
  if (lastStep && stepNumber >= lastStep) return;
  ++stepNumber;
  currentStep = name;
  const started = Date.now();
  await body();
  const file = await shot(session.page, name.replace(/[^a-z0-9]+/gi, "-").toLowerCase());
  console.log(`play test: step ${stepNumber} passed (${((Date.now() - started) / 1000).toFixed(1)} s): ${name} [${path.basename(file)}]`);
}

const openPage = (session) => open(session.page, pageUrl);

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
    if (start.scene !== "Login") throw new CheckFailed(`the first scene is ${start.scene}`);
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
    await sleep(500);  // the page at rest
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
    if (now.units < before.units) throw new CheckFailed(`units ${before.units} -> ${now.units}`);
    before = now;
  });

  await step("nested scrolling by touch: a drag up scrolls the shop, a swipe turns the page", async () => {
    const content = "Paged View/Content/Page 0/Content";
    const top = (await shown(session.page, content)).rect[1];
    const x = viewport.width / 2;
    await drag(session.cdp, { x, y: viewport.height * 0.7 }, { x, y: viewport.height * 0.35 });
    await until("the shop scrolled", async () => (await query(session.page, content)).rect[1] < top - 50, 10);
    // Sideways across the page's controls: the paged view takes it and turns to the stages.
    const y = viewport.height * 0.5;
    await drag(session.cdp, { x: viewport.width * 0.8, y }, { x: viewport.width * 0.2, y }, 8);
    await until("the stage page", async () => {
      const start = await query(session.page, "Page 1/Content/Start Button");
      return start.rect && Math.abs(centre(start).x - viewport.width / 2) < 2;
    }, 10);
    await tapObject(session, "Tab Bar/Shop Tab");
    for (let i = 0; i < 2; ++i)
      await drag(session.cdp, { x, y: viewport.height * 0.3 }, { x, y: viewport.height * 0.75 }, 6);
    await until("back on the shop, scrolled to its top", async () => {
      const now = (await query(session.page, content)).rect[1];
      if (Math.abs(now - top) < 2) return true;
      throw new Error(`the shop's top at ${now}, at first ${top}`);
    });
    await sleep(500);
  });

  // Killed right after the purchase was shown: started again on the same profile, nothing is
  // lost.
  await step("the browser killed after a purchase, started again: nothing lost", async () => {
    await tapObject(session, "Random Box Button");
    // The reveal shows once the purchase is answered; the unit is in the lobby once it closes.
    await tapObject(session, "Random Box Canvas/Close Button", 30);
    const shownBefore = await until("the second box paid", async () => {
      const s = await lobbyState(session.page);
      return s.crystal === String(Number(before.crystal) - 100) ? s : null;
    });
    session.browser.process().kill("SIGKILL");
    await sleep(500);
    session = await launch();
    await openPage(session);
    await logInToLobby(session);
    const after = await until("the lobby as it was", async () => {
      const s = await lobbyState(session.page);
      if (s.crystal === shownBefore.crystal && s.name === shownBefore.name &&
        s.units >= shownBefore.units) return s;
      throw new Error(`shown before the kill ${JSON.stringify(shownBefore)}, now ${JSON.stringify(s)}`);
    }, 30);
    before = after;
  });

  let hpBarWidth;
  await step("a battle starts from stage select", async () => {
    await tapObject(session, "Tab Bar/Stage Tab");
    await sleep(800);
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
    await sleep(3000);  // the panel's counting up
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
    await sleep(7000);
    const kept = await lobbyState(session.page);
    await session.page.reload({ waitUntil: "load" });
    await firstFrame(session.page);
    await logInToLobby(session);
    await until("the lobby as it was", async () => {
      const s = await lobbyState(session.page);
      return JSON.stringify(s) === JSON.stringify(kept) ? s : null;
    }, 30);
  });

  await step("turned on its side and back: the lobby lays itself out for each shape", async () => {
    for (const shape of [{ width: 640, height: 360 }, { width: viewport.width, height: viewport.height }]) {
      await session.page.setViewport({ ...viewport, ...shape });
      await until(`the lobby laid out at ${shape.width}x${shape.height}`, async () => {
        const bar = await query(session.page, "Tab Bar");
        const start = await query(session.page, "Page 1/Content/Start Button");
        return bar.rect && Math.abs(bar.rect[2] - shape.width) < 2 && start.rect &&
          Math.abs(centre(start).x - shape.width / 2) < 2;
      }, 15);
      await sleep(500);
      if (shape.width > shape.height) await shot(session.page, "on-its-side");
    }
  });

  await session.browser.close();
  console.log(`play test: all ${stepNumber} steps passed; screenshots in ${shots}`);
}

main().catch(async (e) => {
  console.error(`play test: step ${stepNumber} failed: ${currentStep}: ${e.message}`);
  if (!(e instanceof CheckFailed)) console.error(e.stack);
  console.error("play test: the page's last log lines:\n  " + log.slice(-25).join("\n  "));
  process.exit(1);
});

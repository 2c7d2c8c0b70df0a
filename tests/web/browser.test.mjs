// The browser build on headless chromium, played with touch as a phone would: the page opens
// level 1, the first touch starts it, the hero runs into the first fight, where time slows and
// touches at the enemies' heads shoot them; a level is won, the victory menu's NEXT opens the
// next one in the same page, and the progress outlives a reload. Reads the page's log (the
// engine's trace, one record a line) and the canvas's pixels. Needs the page built in build-web/
// (scripts/web.sh --build-only).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import fs from "node:fs";

import puppeteer from "puppeteer-core";

import { serve } from "../../scripts/serve-web.mjs";

const buildFolder = process.env.STILLSHOT_WEB_BUILD ?? new URL("../../build-web/", import.meta.url).pathname;
const chromium = process.env.STILLSHOT_CHROMIUM ?? "/usr/bin/chromium";
const pictures = process.env.STILLSHOT_WEB_PICTURES;  // a folder for the page's screenshots, if set
// A phone held upright: 360 x 640 CSS pixels at 3 device pixels each. The page draws at 2 pixels a
// point at most (the browser scales the picture up), a 720 x 1280 canvas.
const phone = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const drawnPixelRatio = Math.min(phone.deviceScaleFactor, 2);

let server;
let browser;
let page;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const trace = () => page.evaluate(() => window.stillshot.trace);
const events = async (name) => (await trace()).filter((r) => r.kind === "event" && r.name === name);

// The first record from index `from` of the trace on that `predicate` holds, waited for.
async function waitForRecord(predicate, what, seconds, from = 0) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const found = (await trace()).slice(from).find(predicate);
    if (found) {
      return found;
    }
    const failure = await page.evaluate(() => window.stillshot.failure);
    assert.equal(failure, null, `the page failed: ${failure}`);
    assert.ok(Date.now() < deadline, `no ${what} within ${seconds} s`);
    await sleep(100);
  }
}

async function picture(name) {
  if (pictures) {
    fs.mkdirSync(pictures, { recursive: true });
    await page.screenshot({ path: `${pictures}/${name}.png` });
  }
}

// Distinct colours among a grid of the canvas's pixels: a blank or failed canvas has one or two.
function canvasColours() {
  return page.evaluate(() => {
    const canvas = document.getElementById("game");
    const copy = document.createElement("canvas");
    copy.width = 108;
    copy.height = 192;
    const context = copy.getContext("2d");
    context.drawImage(canvas, 0, 0, copy.width, copy.height);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    }
    return colours.size;
  });
}

before(async () => {
  assert.ok(fs.existsSync(`${buildFolder}/stillshot.wasm`), `no browser build in ${buildFolder}`);
  server = await serve(buildFolder);
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  await page.setViewport(phone);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test("the page opens level 1 and draws it", async () => {
  await page.goto(`${server.url}?scene=1`);
  await page.waitForFunction(() => window.stillshot.firstFrame !== null || window.stillshot.failure !== null,
                             { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.stillshot.failure), null);
  const firstFrame = await page.evaluate(() => window.stillshot.firstFrame);
  console.log(`first frame drawn ${Math.round(firstFrame)} ms after navigation`);
  const scenes = (await trace()).filter((r) => r.kind === "scene").map((r) => r.name);
  assert.deepEqual(scenes, ["Level 01"]);
  // The page opens at 2 pixels a point and lowers the scale only after a second of slow frames.
  const size = await page.evaluate(() => [document.getElementById("game").width, document.getElementById("game").height,
                                          window.stillshot.pixelScale()]);
  assert.deepEqual(size, [720, 1280, drawnPixelRatio]);
  await sleep(500);
  assert.ok((await canvasColours()) > 20, "the canvas is blank");
  await picture("web-level-opening");
});

test("the first touch starts the game and the hero runs", async () => {
  await page.touchscreen.tap(phone.width / 2, phone.height / 2);
  await waitForRecord((r) => r.kind === "event" && r.name === "OnFirstTap", "first tap", 10);
  await waitForRecord((r) => r.kind === "event" && r.name === "OnStartGame", "start of the game", 15);
  await waitForRecord((r) => r.kind === "event" && r.name === "OnStartMoving", "run", 15);
});

test("a combat phase slows time and touches at enemies kill them", async () => {
  const slowed = await waitForRecord((r) => r.kind === "timescale" && r.scale < 1, "slow motion", 40);
  assert.ok(slowed.scale <= 0.25, `time slows to ${slowed.scale}`);
  const framesBefore = await page.evaluate(() => window.stillshot.frames());
  const started = Date.now();
  const deadline = started + 20000;
  let death;
  while (!death && Date.now() < deadline) {
    const [enemy] = await page.evaluate(() => window.stillshot.enemyPoints());
    if (enemy) {
      await page.touchscreen.tap(enemy.x, enemy.y);
    }
    await sleep(450);
    death = (await trace()).find((r) => r.kind === "death" && r.object !== "Hero/Player");
  }
  const seconds = (Date.now() - started) / 1000;
  const frames = (await page.evaluate(() => window.stillshot.frames())) - framesBefore;
  console.log(`${(frames / seconds).toFixed(1)} frames per second during the fight`);
  assert.ok(death, "no enemy died within 20 s of touches");
  assert.equal((await events("OnEnemyDie")).length >= 1, true);
  assert.ok((await canvasColours()) > 20, "the canvas is blank");
  await picture("web-fight");
});

async function openPage(address) {
  await page.goto(address);
  await page.waitForFunction(() => window.stillshot.firstFrame !== null || window.stillshot.failure !== null,
                             { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.stillshot.failure), null);
}

const sceneNames = async () => (await trace()).filter((r) => r.kind === "scene").map((r) => r.name);
const isEnd = (r) => r.kind === "event" && (r.name === "OnVictory" || r.name === "OnDefeat");

// Plays the open level by touch: the first touch, then a touch at an enemy's head whenever one is
// on the screen, until `until` holds for a record of the trace from index `from` on (by default,
// the level's end: OnVictory or OnDefeat). Resolves to that record, or nothing after `seconds`.
async function playByTouch(seconds, { from = 0, until = isEnd } = {}) {
  await page.touchscreen.tap(phone.width / 2, phone.height / 2);
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const found = (await trace()).slice(from).find(until);
    if (found || Date.now() > deadline) {
      return found;
    }
    const [enemy] = await page.evaluate(() => window.stillshot.enemyPoints());
    if (enemy) {
      await page.touchscreen.tap(enemy.x, enemy.y);
    }
    await sleep(250);
  }
}

const nextButton = "Level Canvas/Victory Menu/Next";

test("level 1 is won by touch, NEXT opens level 2 in the same page, and the saved progress outlives a reload", async () => {
  // The page with no scene opens the manager, which opens the saved level: level 1 at first. A
  // slow software GPU on a busy machine can cost the hero a fight, so a lost level is played
  // again, four times at most.
  let end;
  for (let attempt = 0; attempt < 5 && end?.name !== "OnVictory"; ++attempt) {
    await openPage(server.url);
    assert.deepEqual(await sceneNames(), ["Manager", "Level 01"]);
    end = await playByTouch(120);
  }
  assert.equal(end?.name, "OnVictory");
  const saved = (await trace()).filter((r) => r.kind === "prefs");
  assert.deepEqual(saved.map((r) => [r.key, r.value]), [["CurrentLevel", 2]]);
  await picture("web-won");

  // The victory menu comes up a few seconds after the win; NEXT is pressed where it is drawn, as
  // a finger would, and the next level loads without the page reloading.
  await page.waitForFunction((path) => window.stillshot.elementPoint(path) !== null, { timeout: 20000 }, nextButton);
  await sleep(1000);  // the menu's entrance has settled
  const next = await page.evaluate((path) => window.stillshot.elementPoint(path), nextButton);
  assert.ok(next.x > 0 && next.x < phone.width && next.y > 0 && next.y < phone.height, `NEXT at ${JSON.stringify(next)}`);
  await page.touchscreen.tap(next.x, next.y);
  const isLevel2 = (r) => r.kind === "scene" && r.name === "Level 02";
  const loaded = await waitForRecord(isLevel2, "load of level 2", 20);
  assert.deepEqual(await sceneNames(), ["Manager", "Level 01", "Level 02"], "level 2 opened in the same page");
  assert.equal(loaded.index, 2);
  const from = (await trace()).findIndex(isLevel2);
  await sleep(500);
  assert.ok((await canvasColours()) > 20, "the canvas is blank after NEXT");
  await picture("web-next-level");

  // Level 2 starts by a touch and its enemies die by touches as level 1's did.
  const isEnemyDeath = (r) => r.kind === "death" && r.object !== "Hero/Player";
  const death = await playByTouch(120, { from, until: (r) => isEnemyDeath(r) || isEnd(r) });
  await waitForRecord((r) => r.kind === "event" && r.name === "OnFirstTap", "first tap of level 2", 1, from);
  await waitForRecord((r) => r.kind === "event" && r.name === "OnStartGame", "start of level 2", 1, from);
  await waitForRecord((r) => r.kind === "event" && r.name === "OnStartMoving", "run of level 2", 1, from);
  assert.ok(death && isEnemyDeath(death), `no enemy of level 2 died by touch (${death?.name ?? "no end either"})`);
  assert.ok((await trace()).slice(from).some((r) => r.kind === "event" && r.name === "OnEnemyDie"));
  const savedSince = (await trace()).filter((r) => r.kind === "prefs").map((r) => [r.key, r.value]);
  assert.deepEqual(savedSince, [["CurrentLevel", 2]], "level 2 is saved as the level to play, and only once");

  // The page hands the changed store file to the browser's storage after the frame.
  await sleep(1000);
  await page.reload();
  await page.waitForFunction(() => window.stillshot.firstFrame !== null, { timeout: 60000 });
  assert.deepEqual(await sceneNames(), ["Manager", "Level 02"]);
});

test("turning the phone resizes the canvas, which keeps the game's upright aspect", async () => {
  // The drawing buffer's scale is read with its size: a slow machine may have lowered it.
  const canvasSize = () => page.evaluate(() => {
    const canvas = document.getElementById("game");
    const laidOut = canvas.getBoundingClientRect();
    return { css: [laidOut.width, laidOut.height], pixels: [canvas.width, canvas.height],
             scale: window.stillshot.pixelScale() };
  });
  await page.setViewport({ ...phone, width: phone.height, height: phone.width });
  await sleep(1000);
  const turned = await canvasSize();
  assert.equal(turned.css[1], phone.width, "the canvas takes the whole height");
  assert.ok(Math.abs(turned.css[0] / turned.css[1] - 9 / 16) < 0.01, `aspect ${turned.css}`);
  assert.ok(turned.scale >= 1 && turned.scale <= drawnPixelRatio, `scale ${turned.scale}`);
  assert.deepEqual(turned.pixels, turned.css.map((points) => Math.round(points * turned.scale)));
  await page.setViewport(phone);
  await sleep(1000);
  const upright = await canvasSize();
  assert.deepEqual(upright.pixels, [phone.width, phone.height].map((points) => Math.round(points * upright.scale)));
});

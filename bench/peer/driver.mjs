// Drives the jsPsych page in headless Chromium and measures its response-time error: each
// trial's click is completed (mouse released) at a known time after the screen was shown, and
// the time jsPsych recorded is compared with it. Prints one JSON line: every error in
// microseconds, and how the page's clock was matched to ours.
//
// With --blocks B the presses come in B blocks of N, each started by a line "go" on standard
// input and answered by a JSON line of that block's errors, so that a caller can interleave
// the peer's presses with its own under the same machine conditions. The browser stays open
// between blocks; each block's first trial only gives it a fresh screen and is not counted.
//
//   node driver.mjs [--presses N] [--blocks B] [--chromium PATH]

import { chromium } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const presses = Number(option("--presses", "300"));
const blocks = Number(option("--blocks", "0"));  // 0: one run, no blocks
const executablePath = option("--chromium", "/usr/bin/chromium");
if (!Number.isInteger(presses) || presses < 10 || !Number.isInteger(blocks) || blocks < 0) {
  console.error("driver: --presses must be a whole number of at least 10, --blocks a whole number");
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const profile = mkdtempSync(join(tmpdir(), "tessivolta-peer-"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Our clock as the page counts it: both sides are milliseconds since the Unix epoch.
const nodeNow = () => performance.timeOrigin + performance.now();
const spinUntil = (t) => { while (nodeNow() < t) { /* the last milliseconds are waited for exactly */ } };

let context;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 1024, height: 768 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--allow-file-access-from-files"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const onsets = [];
  const responses = [];
  let finished;
  const done = new Promise((r) => { finished = r; });
  let onsetWaiter = null;
  await page.exposeFunction("benchOnset", (t) => { onsets.push(t); if (onsetWaiter) onsetWaiter(); });
  await page.exposeFunction("benchResponse", (rt, clickAt) => { responses.push({ rt, clickAt }); });
  await page.exposeFunction("benchDone", () => finished());
  const cdp = await context.newCDPSession(page);

  const perBlock = blocks > 0 ? presses + 1 : presses;
  const url = pathToFileURL(join(here, "index.html")).href + `?trials=${perBlock * Math.max(blocks, 1)}`;
  const nextOnset = (count) => new Promise((resolve) => {
    if (onsets.length > count) return resolve();
    onsetWaiter = () => { if (onsets.length > count) { onsetWaiter = null; resolve(); } };
  });
  await page.goto(url);
  await nextOnset(0);

  // The page's clock against ours: each side's epoch time (time origin plus elapsed time) may
  // start from a slightly different reading of the system clock, so the offset is measured by
  // round trips; the quickest fifth of 200 give it (median), within half their round trip.
  const matchClocks = async () => {
    const samples = [];
    for (let i = 0; i < 200; i++) {
      const t0 = nodeNow();
      const p = await page.evaluate(() => performance.timeOrigin + performance.now());
      const t1 = nodeNow();
      samples.push({ rtt: t1 - t0, offset: p - (t0 + t1) / 2 });
    }
    samples.sort((a, b) => a.rtt - b.rtt);
    const quick = samples.slice(0, 40).map((s) => s.offset).sort((a, b) => a - b);
    return { offset: quick[20], rtt: samples[39].rtt };
  };
  const before = await matchClocks();
  const timeOrigin = await page.evaluate(() => performance.timeOrigin);

  const box = await page.evaluate(() => {
    const r = document.querySelectorAll("#jspsych-html-button-response-btngroup button")[1].getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  const mouse = (type) => cdp.send("Input.dispatchMouseEvent", { type, x: box.x, y: box.y, button: "left", clickCount: 1 });

  const trueRtMs = [];
  const press = async (i) => {
    await nextOnset(i);
    const onset = timeOrigin + onsets[i] - before.offset;  // on our clock
    const wanted = 150 + Math.random() * 200;
    const target = onset + wanted;
    await sleep(Math.max(0, target - 40 - nodeNow()));
    await mouse("mousePressed");
    await sleep(Math.max(0, target - 3 - nodeNow()));
    spinUntil(target);
    const sent = nodeNow();
    await mouse("mouseReleased");
    trueRtMs[i] = sent - onset;
  };
  const responded = async (count) => {
    for (let waited = 0; responses.length < count && waited < 5000; waited += 10) await sleep(10);
  };
  const errorsOf = (from, to) => {
    const errorsUs = [], unroundedErrorsUs = [];
    for (let i = from; i < Math.min(to, responses.length, trueRtMs.length); i++) {
      errorsUs.push(Math.round((responses[i].rt - trueRtMs[i]) * 1000));
      if (responses[i].clickAt !== null)
        unroundedErrorsUs.push(Math.round((responses[i].clickAt - onsets[i] - trueRtMs[i]) * 1000));
    }
    return { errorsUs, unroundedErrorsUs };
  };

  const errorsUs = [], unroundedErrorsUs = [];
  if (blocks > 0) {
    const input = createInterface({ input: process.stdin });
    const lines = input[Symbol.asyncIterator]();
    console.log(JSON.stringify({ ready: true }));
    for (let b = 0; b < blocks; b++) {
      const line = await lines.next();
      if (line.done || line.value.trim() !== "go") break;
      const first = b * perBlock;
      for (let i = first; i < first + perBlock; i++) await press(i);
      await responded(first + perBlock);
      const block = errorsOf(first + 1, first + perBlock);  // the first only brought a fresh screen
      errorsUs.push(...block.errorsUs);
      unroundedErrorsUs.push(...block.unroundedErrorsUs);
      console.log(JSON.stringify({ block: b, ...block }));
    }
    input.close();
  } else {
    for (let i = 0; i < presses; i++) await press(i);
    await responded(presses);
    const all = errorsOf(0, presses);
    errorsUs.push(...all.errorsUs);
    unroundedErrorsUs.push(...all.unroundedErrorsUs);
  }
  if (blocks === 0) await Promise.race([done, sleep(5000)]);
  const after = await matchClocks().catch(() => before);

  const browser = context.browser();
  console.log(JSON.stringify({
    peer: "jsPsych 8.3.0 html-button-response",
    browser: `Chromium ${browser ? browser.version() : "(headless)"}`,
    presses: errorsUs.length,
    errorsUs,
    unroundedErrorsUs,
    clockOffsetUs: Math.round(before.offset * 1000),
    clockBoundUs: Math.round(before.rtt * 500),
    clockDriftUs: Math.round((after.offset - before.offset) * 1000),
  }));
} catch (e) {
  console.log(JSON.stringify({ failed: String(e && e.message ? e.message.split("\n")[0] : e) }));
  process.exitCode = 1;
} finally {
  if (context) await context.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
}

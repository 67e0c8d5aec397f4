#!/usr/bin/python3
# An Ansible module: a product of a korvinst installer file present, absent
# or verified on an emulated machine, by the installer itself and korvpack.

DOCUMENTATION = r"""
---
module: korvinst_package
short_description: Install, remove or verify the product of a korvinst installer file
description:
  - Uses C(korvpack verify) to learn what of the product is on the machine,
    runs the installer file unattended to install it, and C(korvpack remove)
    to take it back.
  - Supports check mode and diff mode.
options:
  installer:
    description: Path of the installer file on the managed host.
    type: path
    required: true
  root:
    description: The emulated machine's folder (KORVI_ROOT).
    type: path
    required: true
  target:
    description:
      - The platform path to install into, such as C(C:\APPS\TOOL).
      - Default, the package's own directory (for absent and verified, the
        directory its desktop objects name).
    type: str
  state:
    description:
      - C(present) installs the product unless C(korvpack verify) finds it intact.
      - C(absent) removes what is still as installed.
      - C(verified) fails unless the product is installed intact; it changes nothing.
    type: str
    choices: [present, absent, verified]
    default: present
  trust:
    description: Public key files (NAME.pub) the installer trusts for its signature check.
    type: list
    elements: path
    default: []
  require_signature:
    description: Install only a file signed by a trusted key.
    type: bool
    default: false
  log:
    description: Where the installer writes its log of the installation (UTF-8).
    type: path
  korvpack:
    description: The korvpack program; default, korvpack on PATH.
    type: path
"""

EXAMPLES = r"""
- name: The tool is installed
  korvinst_package:
    installer: /srv/setup/tool-setup.exe
    root: /var/lib/korvinst
    trust: [/etc/korvinst/maker.pub]
    require_signature: true

- name: The tool is gone
  korvinst_package:
    installer: /srv/setup/tool-setup.exe
    root: /var/lib/korvinst
    state: absent
"""

RETURN = r"""
verification:
  description: What C(korvpack verify --json) found, after the task (before it in check mode).
  returned: always
  type: dict
installed:
  description: The files that were (or in check mode would be) written, changed or missing before.
  returned: when state is present
  type: list
  elements: str
removed:
  description: The lines of C(korvpack remove) that name what went.
  returned: when state is absent
  type: list
  elements: str
stdout_lines:
  description: The installer's or korvpack's lines.
  returned: when a program ran
  type: list
  elements: str
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule

VERIFY_INTACT = 0
VERIFY_DAMAGED = 1
VERIFY_ERROR = 2
VERIFY_NOT_INSTALLED = 3
MAX_INSTALLS = 26  # the identifier as formed and its 25 variants


def verify(module, korvpack):
    params = module.params
    command = [korvpack, "verify", params["installer"], "--root", params["root"], "--json"]
    if params["target"]:
        command += ["--target", params["target"]]
    rc, out, err = module.run_command(command)
    if rc not in (VERIFY_INTACT, VERIFY_DAMAGED, VERIFY_NOT_INSTALLED):
        module.fail_json(msg="korvpack verify failed: " + err.strip(), rc=rc, stderr=err)
    return rc, json.loads(out)


def summary(verification):
    """The state as text, one line per item, for the diff."""
    lines = ["state: " + verification["state"]]
    lines += ["%s %s" % (f["state"], f["path"]) for f in verification["files"]]
    lines += ["%s desktop object %s" % (o["state"], o["title"]) for o in verification["objects"]]
    lines.append("folder " + verification["folder"])
    lines.append("desktop folder " + verification["desktop_folder"]["state"])
    return "\n".join(lines) + "\n"


def not_intact(verification):
    return [f["path"] for f in verification["files"] if f["state"] != "intact"]


def run_installer(module):
    params = module.params
    command = [params["installer"], "--unattended"]
    if params["target"]:
        command += ["--target", params["target"]]
    for key in params["trust"]:
        command += ["--trust", key]
    if params["require_signature"]:
        command.append("--require-signature")
    if params["log"]:
        command += ["--log", params["log"]]
    environment = {"KORVI_ROOT": params["root"], "KORVI_UI": "headless"}
    rc, out, err = module.run_command(command, environ_update=environment)
    if rc != 0:
        module.fail_json(
            msg="the installer failed (exit %d): %s" % (rc, (err or out).strip()),
            rc=rc,
            stdout=out,
            stderr=err,
            stdout_lines=out.splitlines(),
        )
    return out


def present(module, korvpack, result):
    if not os.path.isdir(module.params["root"]):
        # A machine not made yet holds nothing of the product.
        result["changed"] = True
        if module.check_mode:
            return
        os.makedirs(module.params["root"])
    rc, before = verify(module, korvpack)
    result["verification"] = before
    if rc == VERIFY_INTACT:
        return
    result["changed"] = True
    result["installed"] = not_intact(before) or [f["path"] for f in before["files"]]
    if module._diff:
        result["diff"] = {"before": summary(before), "after": "state: intact\n"}
    if module.check_mode:
        return
    out = run_installer(module)
    result["stdout_lines"] = out.splitlines()
    rc, after = verify(module, korvpack)
    result["verification"] = after
    if rc != VERIFY_INTACT:
        module.fail_json(msg="installed, but korvpack verify does not find it intact", **result)


def absent(module, korvpack, result):
    rc, before = verify(module, korvpack)
    result["verification"] = before
    if rc == VERIFY_NOT_INSTALLED:
        return
    result["changed"] = True
    if module._diff:
        result["diff"] = {"before": summary(before), "after": "state: not-installed\n"}
    params = module.params
    command = [korvpack, "remove", params["installer"], "--root", params["root"]]
    if params["target"]:
        command += ["--target", params["target"]]
    if module.check_mode:
        command.append("--dry-run")
    result["removed"] = []
    result["stdout_lines"] = []
    # Each install of the product made its own desktop objects, and a remove
    # takes one install's: again until nothing of the product is left.
    for _ in range(MAX_INSTALLS):
        rc, out, err = module.run_command(command)
        lines = out.splitlines()
        result["stdout_lines"] += lines
        went = [line for line in lines if line.startswith(("removed ", "would remove "))]
        result["removed"] += went
        if rc != 0 and rc != VERIFY_DAMAGED:
            break
        if module.check_mode or not went:
            break
        rc_after, after = verify(module, korvpack)
        result["verification"] = after
        if rc_after == VERIFY_NOT_INSTALLED:
            rc = 0
            break
    result["changed"] = bool(result["removed"])
    if rc != 0:
        module.fail_json(
            msg="korvpack remove kept something (exit %d): %s" % (rc, err.strip() or "see stdout_lines"),
            rc=rc,
            stderr=err,
            **result
        )


def verified(module, korvpack, result):
    rc, found = verify(module, korvpack)
    result["verification"] = found
    if rc != VERIFY_INTACT:
        module.fail_json(
            msg="the product is %s at %s: %s"
            % (found["state"], found["target"], ", ".join(not_intact(found)) or "its desktop objects"),
            **result
        )


def main():
    module = AnsibleModule(
        argument_spec=dict(
            installer=dict(type="path", required=True),
            root=dict(type="path", required=True),
            target=dict(type="str"),
            state=dict(type="str", default="present", choices=["present", "absent", "verified"]),
            trust=dict(type="list", elements="path", default=[]),
            require_signature=dict(type="bool", default=False),
            log=dict(type="path"),
            korvpack=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    korvpack = module.params["korvpack"] or module.get_bin_path("korvpack", required=True)
    result = dict(changed=False)
    if not os.path.isdir(module.params["root"]) and module.params["state"] != "present":
        if module.params["state"] == "verified":
            module.fail_json(msg="root %s is not a folder" % module.params["root"])
        module.exit_json(**result)
    {"present": present, "absent": absent, "verified": verified}[module.params["state"]](
        module, korvpack, result
    )
    module.exit_json(**result)


if __name__ == "__main__":
    main()
